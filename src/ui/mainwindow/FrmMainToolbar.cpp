// The toolbar, the window-button strip, the popup menu's own commands, floating tips and notes.
#include "FrmMain.h"

#include "playback/Playback.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/ListPanel.h"

#include "FrmAbout.h"

#include "core/shell/AppContext.h"
#include "core/shell/FileAssociation.h"
#include "core/tasks/BackgroundTask.h"
#include "platform/Desktop.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/common/Prompts.h"
#include "ui/shell/FrmJD.h"
#include "ui/shell/TrayIcon.h"
#include "ui/sleep/SleepMode.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

namespace lyalbum::ui {

// Does nothing while busy. Otherwise the pointer's x and PicBack's width give a zone, and
// toolbarHover turns that zone, the slideshow state and the selected item's name into the tooltip
// and the highlight to show.
void FrmMain::hoverToolbar(QPointF position) {
    if (busy_.isBusy())
        return;
    SP1->show();
    hideZoomBar();
    const int zone = toolbarZone(position.x(), PicBack->width());
    const ToolbarHover hover = toolbarHover(zone, PicBack->width(), slideshowRunning(), selectedItemName());
    // A tooltip already on screen follows the pointer from zone to zone.
    if (QToolTip::isVisible() && hover.tooltip != PicBack->toolTip()) {
        if (hover.tooltip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(PicBack->mapToGlobal(position.toPoint()), hover.tooltip, PicBack);
    }
    // When no tooltip is showing, the text is only stored, and Qt shows it on the next hover
    // pause.
    PicBack->setToolTip(hover.tooltip);
    SP1->setVisible(hover.highlightShown);
    // The highlight keeps its last position when toolbarHover gives none; only its visibility has
    // changed above.
    if (hover.highlightAt)
        SP1->move(*hover.highlightAt);
}

// Ignored while busy. SP1 is hidden before toolbarPressActs is asked, so it also stays hidden when
// the press does not act in the current slideshow state.
void FrmMain::pressToolbarZone(int zone) {
    if (busy_.isBusy())
        return;
    SP1->hide();
    if (!toolbarPressActs(zone, slideshowRunning()))
        return;
    switch (zone) {
    case ZoneAddFiles:
        addFilesThroughDialog(QString());
        break;
    case ZoneMakeAlbum:
        makeAlbum();
        break;
    case ZoneOpenAlbum:
        openAlbumThroughDialog();
        break;
    case ZoneClear:
        askAndClear();
        break;
    case ZoneExtractAll:
        extractAllFromAlbum();
        break;
    case ZoneExtractSelected:
        // A row of -1 means nothing is selected; the user gets a prompt instead of an extraction.
        if (listPanel_->currentRow() < 0) {
            prompts_.message(PromptIcon::Exclamation, QStringLiteral("还木有照片(音乐)被选中~~"));
            break;
        }
        extractSelectedItem();
        break;
    case ZoneSlideshow:
        if (listPanel_->rowCount() == 0) {
            prompts_.message(PromptIcon::Exclamation,
                             QStringLiteral("您还没有打开相册，或选取照片(音乐)～～"));
            break;
        }
        toggleSlideshow();
        break;
    case ZoneSettings:
        // The menu opens where the cursor is, without waiting for a choice.
        menu_.mMenu->popup(QCursor::pos());
        break;
    case ZoneHelp:
        SP1->hide();
        showAbout();
        break;
    // A press outside every command zone also clears PicBack's tooltip, so a stale hint does not
    // remain.
    default:
        SP1->hide();
        PicBack->setToolTip(QString());
        break;
    }
}

void FrmMain::askAndClear() {
    if (busy_.isBusy())
        return;
    // CSH runs only when the user answers yes.
    if (prompts_.question(QStringLiteral("确实要清空所有的照片(音乐)吗？"), QStringLiteral("请确认")))
        CSH();
}

// An empty list is reported before an untouched one, so the user gets one message at a time;
// batchResize runs only when at least one row is ticked.
void FrmMain::guardBatchResize() {
    if (listPanel_->rowCount() == 0) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("还木有任何照片（音乐）"));
        return;
    }
    if (!listPanel_->anyRowTicked()) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("尚未选中任何照片"));
        return;
    }
    batchResize();
}

void FrmMain::hoverStrip(QMouseEvent* event) {
    // The pointing hand is shown only while no mouse button is held.
    PicMM->setCursor(event->buttons() == Qt::NoButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const StripZone zone = stripZone(event->position().x(), PicMM->width());
    // Outside every zone the strip keeps its last tooltip.
    if (zone != StripZone::None)
        PicMM->setToolTip(stripTooltip(zone));
}

void FrmMain::pressStrip(StripZone zone) {
    switch (zone) {
    case StripZone::Minimise:
        if (frmTip_ && frmTip_->isVisible())
            frmTip_->hide();
        // Without a notification area the window could not be brought back: minimise instead.
        if (TrayIcon::isAvailable() && trayIcon_ && trayIcon_->isShown())
            hide();
        else
            showMinimized();
        break;
    case StripZone::SwitchState:
        switchWindowState();
        break;
    case StripZone::Exit:
        exitProgram();
        break;
    case StripZone::None:
        break;
    }
}

// An empty list records 170 when maximising and 70 when restoring. That value goes to
// showWelcomePanel after the state change, and only while the list is still empty.
void FrmMain::switchWindowState() {
    const bool maximise = !isMaximized();
    if (listPanel_->rowCount() == 0)
        welcomeAfterStateSwitch_ = maximise ? 170 : 70;
    if (maximise)
        showMaximized();
    else
        showNormal();
    if (welcomeAfterStateSwitch_ && listPanel_->rowCount() == 0)
        showWelcomePanel(*welcomeAfterStateSwitch_);
}

QString FrmMain::exitTitle() const {
    return exitConfirmTitle(QCoreApplication::applicationFilePath());
}

// A second call during exit is ignored. The question gains a line for a pending sleep-mode
// shutdown and for an album still being made.
void FrmMain::exitProgram() {
    if (exiting_)
        return;
    QString question = QStringLiteral("结束这一段 Happy Time？");
    if (sleepMode_->isSet())
        question += QStringLiteral("\r\n\r\n退出后，睡眠模式定好的关机将不会进行。");
    if (const std::optional<QString> making = makeEditCommands_->albumBeingMade())
        question += QStringLiteral("\r\n\r\n退出后，正在制作的相册【%1.alb】将不会完成。").arg(*making);
    // The progress windows stay above every window: the question would open under them.
    QList<QPointer<FrmJD>> aside;
    for (FrmJD* progress : findChildren<FrmJD*>()) {
        if (progress->isVisible()) {
            progress->stepAside();
            aside.append(progress);
        }
    }
    if (!prompts_.question(question, exitTitle())) {
        // A progress window deleted while the question was open leaves a null QPointer, so it is
        // skipped rather than brought back.
        for (const QPointer<FrmJD>& progress : aside) {
            if (progress)
                progress->comeBack();
        }
        return;
    }
    endProgram();
}

// exiting_ is set first, so that the close() below, or any later call, returns at once. Background
// work is finished before CSH and before the run's settings section and private copies are
// removed.
void FrmMain::endProgram() {
    if (exiting_)
        return;
    exiting_ = true;
    // The program that would count down to the shutdown is going: nothing is left scheduled.
    sleepMode_->cancel();
    // Work off the window's thread stops at its next step and ends before the run's files go: a
    // make stopped halfway leaves no temporary file and the old album as it was.
    finishBackgroundWork();
    CSH();
    // Cleared by CSH; the run is over, so its section goes altogether.
    context_.settings().removeSection(context_.runSection());
    context_.privateCopies().removeFolder();
    hide();
    if (trayIcon_)
        trayIcon_->remove();
    close();
    Q_EMIT exited();
}

// Every task is asked to stop before any is waited on, so they wind down together rather than one
// after another.
void FrmMain::finishBackgroundWork() {
    const QList<tasks::BackgroundTask*> tasks = findChildren<tasks::BackgroundTask*>();
    for (tasks::BackgroundTask* task : tasks)
        task->requestStop();
    for (tasks::BackgroundTask* task : tasks)
        task->wait();
}

void FrmMain::showAbout() {
    FrmAbout about(context_.folders(), prompts_, desktop_, this);
    about.exec();
}

// No tip is shown while the zoom is kept or at actual size, while playback advances on its own, or
// while the window is hidden. The FrmTip is created on first use and reused after that.
void FrmMain::showFloatTip(const QString& title, const QString& text, const QString& key) {
    if (viewer_->zoom().keepZoom || viewer_->zoom().actualSize || playback_->autoAdvancing() || !isVisible())
        return;
    if (!frmTip_)
        frmTip_ = new FrmTip(context_.settings(), this, makeTicker_);
    frmTip_->present(title, text, key, frameGeometry(), screenRect());
}

bool FrmMain::floatTipShown() const {
    return frmTip_ && frmTip_->isVisible();
}

void FrmMain::hideFloatTip() {
    if (frmTip_)
        frmTip_->hide();
}

// The slideshow zone's position is asked for with the slideshow marked running and no item name;
// the highlight stays visible only while the slideshow runs.
void FrmMain::showSlideshowHighlight(bool running) {
    static const QColor kHighlightRunning(20, 20, 0);
    static const QColor kHighlightStopped(240, 240, 240);
    SP1->setBorderColor(running ? kHighlightRunning : kHighlightStopped);
    const ToolbarHover hover = toolbarHover(ZoneSlideshow, PicBack->width(), true, std::nullopt);
    if (hover.highlightAt)
        SP1->move(*hover.highlightAt);
    SP1->setVisible(running);
}

void FrmMain::hideToolbarHighlight() {
    SP1->hide();
}

void FrmMain::storeNote() {
    // The key counts rows from one: row 0 gives "P1_Memo", and no selection (-1) gives "P0_Memo".
    const QString key = u'P' + QString::number(listPanel_->currentRow() + 1) + u"_Memo";
    context_.settings().write(context_.runSection(), key, TxtMemo->text());
}

void FrmMain::editNote() {
    FrmMemo editor(TxtMemo->text(), prompts_, this);
    // Only an accepted dialog changes the text; saving it to the settings is storeNote's job.
    if (editor.exec() == QDialog::Accepted)
        TxtMemo->setText(editor.note());
}

void FrmMain::setFileAssociation() {
    const auto registered = desktop_.registerAlbumType(shell::currentExecutable());
    // A success message says whether a package already provided the association. A failure shows
    // the error's own message.
    if (registered)
        prompts_.message(PromptIcon::Information, registered->providedByPackage
                                                      ? shell::kAssociationInstalledMessage
                                                      : shell::kAssociationDoneMessage);
    else
        prompts_.message(PromptIcon::Critical, registered.error().message);
}

} // namespace lyalbum::ui
