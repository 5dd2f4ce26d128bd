// The layout pass of FrmMain and the information panels it shows.
#include "FrmMain.h"

#include "FloatTip.h"
#include "NotesBox.h"
#include "PictureControls.h"
#include "TitleBand.h"

#include "core/shell/AppContext.h"
#include "ui/common/Canvas.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Pictures.h"
#include "ui/common/Twips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace lyalbum::ui {

namespace {

void placeTwips(QWidget* widget, const QRect& twips) {
    widget->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

bool isMusicRow(const QString& rowText) {
    return rowText.toLower().endsWith(u".mp3");
}

} // namespace

Layout FrmMain::storedLayout() const {
    return layoutFromSetting(context_.settings().read(u"Default", u"上次窗口"));
}

void FrmMain::layoutPass() {
    prtForm(kProgramTitle);
    const Layout layout = storedLayout();
    placement_ = layOut(layout, QSize(width() * kTwipsPerPixel, height() * kTwipsPerPixel), placement_);
    applyPlacement(placement_);

    PicK_LST->setVisible(placement_.listPanelVisible);
    PicK_SLT->setVisible(placement_.stripVisible);
    for (PictureBox* button : CmdUpDown)
        button->setVisible(placement_.reorderVisible);
    PicShowMe->show();
    PicK_ShowMe->show();
    if (List_LST->count() == 0)
        showWelcomePanel(placement_.welcomeFirstLine);
    if (placement_.closesTip && frmTip_ && frmTip_->isVisible())
        frmTip_->hide();

    PicShowMe->setForeColor(Qt::white);
    redrawLyricsPage();
    for (std::size_t i = 1; i < lblShowLrc.size(); ++i)
        lblShowLrc[i]->resize(placement_.lyricsLineWidth, lblShowLrc[i]->height());
    if (frmTip_)
        frmTip_->placeBeside(frameGeometry(), screenRect());

    // Show the selected item again at the new size.
    const QListWidgetItem* selected = List_LST->currentItem();
    if (selected && isMusicRow(selected->text())) {
        showMusicPanel(70);
        return;
    }
    if (!workingSet_.listClickSuppressed())
        showSelectedItem();
}

void FrmMain::applyPlacement(const LayoutPlacement& p) {
    placeTwips(PicMM, p.picMM);
    placeTwips(PicBack, p.picBack);
    for (std::size_t i = 0; i < CmdUpDown.size(); ++i)
        placeTwips(CmdUpDown[i], p.cmdUpDown[i]);
    placeTwips(PicK_LST, p.picKLst);
    placeTwips(PicK_SLT, p.picKSlt);
    placeTwips(PicK_ShowMe, p.picKShowMe);
    placeTwips(PicK_ShowLRC, p.picKShowLrc);
    placeTwips(TxtMemo, p.txtMemo);
    const std::array<PictureOption*, 4> options = {OpA, OpB, OpC, OpD};
    for (std::size_t i = 0; i < options.size(); ++i)
        placeTwips(options[i], p.layoutButtons[i]);
    placeTwips(PicRB, p.picRB);

    ensureFillers(p.fillers.size());
    for (std::size_t i = 0; i < p.fillers.size(); ++i) {
        placeTwips(PicHouBu[i], p.fillers[i]);
        PicHouBu[i]->show();
    }

    List_LST->setGeometry(p.listLst);
    PicMp3->setGeometry(p.picMp3);
    PicShowMe->setGeometry(p.picShowMe);
    CmdLeft->setGeometry(p.cmdLeft);
    CmdRight->setGeometry(p.cmdRight);

    // The band behind the player panel: the middle half of the filler picture, stretched.
    const QImage filler = pictures::image(pictures::Picture::ToolbarFiller, devicePixelRatioF());
    if (!filler.isNull()) {
        const QImage middle = filler.copy(0, filler.height() / 4, filler.width(), filler.height() / 2);
        PicK_LST->drawImage(middle, p.playerBand);
    }

    QLabel* firstLine = lblShowLrc.front();
    QFont lyricFont = firstLine->font();
    lyricFont.setPointSize(12);
    lyricFont.setBold(false);
    firstLine->setFont(lyricFont);
    QPalette lyricColour = firstLine->palette();
    lyricColour.setColor(QPalette::WindowText, QColor(200, 90, 210));
    firstLine->setPalette(lyricColour);
    firstLine->clear();
    firstLine->show();
    const int lineHeight = firstLine->sizeHint().height();
    firstLine->setGeometry(0, static_cast<int>(50 - 1.5 * lineHeight), p.lyricsLineWidth, lineHeight);
    lblShowLrc_Top->setFont(lyricFont);
    lblShowLrc_Top->setGeometry(0, lblShowLrc_Top->y(), p.lyricsLineWidth, lblShowLrc_Top->height());
}

void FrmMain::ensureFillers(std::size_t count) {
    while (PicHouBu.size() < count) {
        auto* copy = new PictureBox(this);
        copy->setPicture(PicHouBu.front()->picture());
        copy->setAttribute(Qt::WA_TransparentForMouseEvents);
        copy->lower();
        PicHouBu.push_back(copy);
    }
}

QImage FrmMain::backgroundPicture() const {
    const QString path = context_.folders().settings() + u"LYXC_background.jpg";
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    // Decoded once and again only when the file changes.
    const QString key = path + u'|' + QString::number(file.size()) + u'|' +
                        QString::number(file.lastModified().toMSecsSinceEpoch());
    if (key != backgroundKey_) {
        background_ = QImage(path);
        backgroundKey_ = key;
    }
    return background_;
}

PanelSurface FrmMain::panelSurface() const {
    return {PicShowMe->size(), PicShowMe->devicePixelRatioF(), backgroundPicture()};
}

void FrmMain::showPanelDrawing(PanelDrawing drawing) {
    PicShowMe->clear();
    PicShowMe->drawImage(drawing.image);
    shownPanel_ = std::move(drawing);
}

void FrmMain::showWelcomePanel(int firstLineY) {
    PicShowMe->setGeometry(0, 0, PicK_ShowMe->width(), PicK_ShowMe->height());
    lbl_playMp3->hide();
    showPanelDrawing(
        drawWelcomePanel(panelSurface(), firstLineY, welcomeContact(QCoreApplication::applicationVersion())));
}

void FrmMain::showMusicPanel(int firstLineY) {
    if (const auto tip = dropTipForLayout(storedLayout()))
        showFloatTip(tip->title, tip->text, tip->key);
    PicShowMe->setGeometry(0, 0, PicK_ShowMe->width(), PicK_ShowMe->height());

    MusicPanelInput input;
    if (const QListWidgetItem* selected = List_LST->currentItem())
        input.rowText = selected->text();
    input.itemName = selectedItemName().value_or(QString());
    input.playing = musicPlaying_;
    input.lyricsLibrary = QDir::toNativeSeparators(context_.folders().lyricsLibrary());
    MusicPanelDrawing drawing = drawMusicPanel(panelSurface(), firstLineY, input);

    lbl_playMp3->setFont(drawing.playLineFont);
    QPalette red = lbl_playMp3->palette();
    red.setColor(QPalette::WindowText, drawing.playLineColor);
    lbl_playMp3->setPalette(red);
    lbl_playMp3->setGeometry(drawing.playLineRect.toAlignedRect());
    lbl_playMp3->setText(drawing.playLine);
    lbl_playMp3->show();
    showPanelDrawing(std::move(drawing.panel));
}

void FrmMain::showFilePanel(int firstLineY) {
    PicShowMe->setGeometry(0, 0, PicK_ShowMe->width(), PicK_ShowMe->height());
    lbl_playMp3->hide();
    const QListWidgetItem* selected = List_LST->currentItem();
    showPanelDrawing(drawFilePanel(panelSurface(), firstLineY, selected ? selected->text() : QString()));
    if (const auto tip = dropTipForLayout(storedLayout()))
        showFloatTip(tip->title, tip->text, tip->key);
}

void FrmMain::prtForm(const QString& title) {
    titleText_ = title;
    titleBand_ = drawTitleBand(width(), title, font(), PicIcon, devicePixelRatioF());
    update();
}

} // namespace lyalbum::ui
