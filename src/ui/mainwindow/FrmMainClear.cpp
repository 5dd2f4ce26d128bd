// Clearing the working set and everything the run has put on disk (CSH).
#include "FrmMain.h"

#include "ui/album/OpenExtractCommands.h"
#include "ui/viewer/Viewer.h"

#include "core/names/SongNames.h"
#include "core/shell/AppContext.h"
#include "core/shell/SettingNumber.h"
#include "ui/common/Canvas.h"
#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/common/Prompts.h"
#include "ui/sleep/SleepMode.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/ThumbnailStrip.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSignalBlocker>

namespace lyalbum::ui {

namespace {

bool isPlace(const QString& text) {
    return shell::placeTwips(text).has_value();
}

} // namespace

std::vector<ClearStep> FrmMain::clearSteps() {
    return {
        {QStringLiteral("保存一键播放清单"),
         [this] {
             saveOneKeyPlaylist();
             return true;
         }},
        {QStringLiteral("复原缩放"),
         [this] {
             viewer_->resetZoom();
             return true;
         }},
        {QStringLiteral("复原歌词开关"),
         [this] {
             refreshLyricsSwitch();
             return true;
         }},
        {QStringLiteral("清除本次运行的记录"),
         [this] { return context_.settings().clearSection(context_.runSection()); }},
        {QStringLiteral("重画标题"),
         [this] {
             prtForm(kProgramTitle);
             return true;
         }},
        {QStringLiteral("停止播放"),
         [this] {
             clearPlayer();
             workingSet_.setCurrentSongRow(0);
             return true;
         }},
        {QStringLiteral("删除临时的音乐和歌词文件"), [this] { return deleteRunTemporaries(); }},
        {QStringLiteral("删除相册成员的临时副本"),
         [this] {
             context_.privateCopies().removeCopies();
             return true;
         }},
        {QStringLiteral("清空列表"),
         [this] {
             // The list and the strip follow the working set; the albums' keys go with it.
             workingSet_.clear();
             listPanel_->clearRows();
             openExtractCommands_->clearForNewWorkingSet(); // opened albums, lblFJ and the keyring
             return true;
         }},
        {QStringLiteral("清空缩略图"),
         [this] {
             thumbnailStrip_->removeThumbnails();
             return true;
         }},
        {QStringLiteral("清空备注"),
         [this] {
             // The box empties with the list: there is no item whose note this would be.
             const QSignalBlocker quiet(TxtMemo);
             TxtMemo->clear();
             return true;
         }},
        {QStringLiteral("确定桌面歌词的位置"), [this] { return placeDesktopLyrics(); }},
        {QStringLiteral("重新排列窗口"),
         [this] {
             SP1->setBorderColor(QColor(240, 240, 240));
             layoutPass();
             return true;
         }},
        {QStringLiteral("关闭其他窗口"),
         [this] {
             unloadOtherWindows();
             return true;
         }},
    };
}

ClearReport FrmMain::CSH() {
    const std::vector<ClearStep> steps = clearSteps();
    const ClearReport report = runClearSteps(steps);
    if (report.stoppedAt)
        prompts_.message(PromptIcon::Critical,
                         u"清空没有完成：" + steps[*report.stoppedAt - 1].name + u"时出错。");
    return report;
}

bool FrmMain::deleteRunTemporaries() {
    // Played album members leave their music and lyrics behind in the settings folder.
    const QString folder = context_.folders().settings();
    for (int row = 0; row < listPanel_->rowCount(); ++row) {
        QString name = listPanel_->rowText(row).mid(4);
        name.replace(u':', u'_');
        for (const QString& suffix :
             {names::songExtension(name), QStringLiteral(".mp3"), QStringLiteral(".lrc")}) {
            const QString path = folder + name + context_.runStamp() + suffix;
            if (QFile::exists(path))
                QFile::remove(path);
        }
    }
    return true;
}

bool FrmMain::placeDesktopLyrics() {
    shell::SettingsFile& settings = context_.settings();
    bool ok = true;
    if (!isPlace(settings.read(u"歌词窗口", u"Center"))) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double halfWidthTwips = screen ? screen->geometry().width() * 15 / 2.0 : 0;
        ok = settings.write(u"歌词窗口", u"Center", QString::number(halfWidthTwips)) && ok;
    }
    if (!isPlace(settings.read(u"歌词窗口", u"Top")))
        ok = settings.write(u"歌词窗口", u"Top", u"1250") && ok;
    return ok;
}

void FrmMain::unloadOtherWindows() {
    // Every window the program opened besides this one: those it owns, and those on their own.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == this || !window->isVisible() || qobject_cast<FrmMain*>(window))
            continue;
        // Sleep mode outlives the working set: its alert counts on to the shutdown.
        if (window == sleepMode_->alert())
            continue;
        QWidget* owner = window->parentWidget();
        while (owner && owner != this && !qobject_cast<FrmMain*>(owner))
            owner = owner->parentWidget();
        if (owner && owner != this)
            continue;
        window->close();
    }
}

} // namespace lyalbum::ui
