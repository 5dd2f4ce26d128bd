// The slideshow Timer1, the full-screen window and the keys of the picture.
#include "Viewer.h"

#include "DisplayText.h"
#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FloatTip.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/mainwindow/NotesBox.h"
#include "ui/mainwindow/PictureControls.h"
#include "ui/mainwindow/Toolbar.h"
#include "ui/workset/WorksetView.h"

#include <QKeyEvent>
#include <QListWidget>

namespace lyalbum::ui {

namespace {

constexpr int kSlideshowInterval = 1000;
constexpr int kZoomBarInterval = 40;
const QColor kHighlightRunning(20, 20, 0);
const QColor kHighlightStopped(240, 240, 240);

} // namespace

void Viewer::replaceTimers(const TickerFactory& makeTicker) {
    const bool running = timer1_ && timer1_->isActive();
    timer1_ = makeTicker(kSlideshowInterval);
    timer1_->onTick = [this] { slideshowTick(); };
    timerZoom_ = makeTicker(kZoomBarInterval);
    timerZoom_->onTick = [this] { slideZoomBar(); };
    if (running)
        timer1_->start();
}

bool Viewer::slideshowRunning() const {
    return timer1_->isActive();
}

void Viewer::toggleSlideshow() {
    if (window_.workingSet().isEmpty()) {
        window_.prompts().message(PromptIcon::Exclamation,
                                  QStringLiteral("您还没有打开相册，或选取照片(音乐)～～"));
        return;
    }
    const bool starting = !slideshowRunning();
    if (starting) {
        const TipRequest tip = slideshowTip();
        window_.showFloatTip(tip.title, tip.text, tip.key);
    }
    // The lyrics give the picture area back to the photos.
    if (window_.PicK_ShowLRC->isVisible()) {
        window_.PicK_ShowLRC->hide();
        window_.PicK_ShowMe->show();
    }
    window_.PicShowMe->setForeColor(QColor(255, 0, 0));
    setSlideshowTimer(starting);
}

void Viewer::setSlideshowTimer(bool running) {
    if (running == slideshowRunning())
        return;
    if (running) {
        timer1_->start();
        hideZoomBar();
    } else {
        timer1_->stop();
    }
    showSlideshowHighlight(running);
    Q_EMIT slideshowToggled(running);
}

void Viewer::showSlideshowHighlight(bool running) {
    HighlightFrame& highlight = *window_.SP1;
    highlight.setBorderColor(running ? kHighlightRunning : kHighlightStopped);
    const ToolbarHover hover = toolbarHover(ZoneSlideshow, window_.PicBack->width(), true, std::nullopt);
    if (hover.highlightAt)
        highlight.move(*hover.highlightAt);
    highlight.setVisible(running);
}

void Viewer::slideshowTick() {
    workset::WorkingSet& set = window_.workingSet();
    const int selectedRow = window_.List_LST->currentRow();
    const std::optional<int> row =
        nextSlideshowRow(set.count(), selectedRow, [&set](int r) { return set.item(r + 1).rowText; });
    if (!row) {
        setSlideshowTimer(false);
        return;
    }
    if (*row == selectedRow) {
        // The only photo: selecting it again shows nothing new, unless full screen waits for it.
        if (fullScreen_ && (!frmQuanPin_ || frmQuanPin_->isHidden()))
            showSelectedItem();
    } else {
        window_.worksetView().selectItem(*row + 1);
    }
    showSlideshowHighlight(true);
}

void Viewer::showFullScreen() {
    if (!selectedIsPhoto())
        return;
    fullScreen_ = true;
    showSelectedItem();
}

void Viewer::leaveFullScreen() {
    if (!fullScreen_ && !frmQuanPin_)
        return;
    fullScreen_ = false;
    closeFullScreen();
}

void Viewer::leaveFullScreenByDoubleClick() {
    fullScreen_ = false;
    setSlideshowTimer(true);
    closeFullScreen();
}

void Viewer::closeFullScreen() {
    if (FrmTip* tip = window_.floatTip(); tip && tip->isVisible())
        tip->hide();
    if (frmQuanPin_)
        frmQuanPin_->close();
    // The main picture has not seen the photos shown in full screen.
    if (selectedIsPhoto())
        showSelectedItem();
    window_.activateWindow();
}

void Viewer::watchKeys(QObject* widget) {
    widget->installEventFilter(this);
}

bool Viewer::keyEvent(QObject* watched, QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event->key();
    const bool fullScreenShown = frmQuanPin_ && frmQuanPin_->isVisible();
    // In the notes box every printable key is text.
    if (watched == window_.TxtMemo && key != Qt::Key_F11 && key != Qt::Key_Escape)
        return false;
    if (event->isAutoRepeat() && key != Qt::Key_Plus && key != Qt::Key_Equal && key != Qt::Key_Minus)
        return fullScreenShown || watched != window_.TxtMemo;

    switch (key) {
    case Qt::Key_Escape:
        if (!fullScreenShown)
            return false;
        leaveFullScreen();
        return true;
    case Qt::Key_F11:
        if (fullScreenShown)
            leaveFullScreen();
        else
            showFullScreen();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (fullScreenShown || !selectedIsPhoto())
            return false;
        showFullScreen();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Wherever the focus is (but the notes box), as the arrows do in the list.
        if (fullScreenShown || watched == window_.List_LST)
            return false;
        window_.worksetView().stepSelection(key == Qt::Key_Left ? -1 : +1);
        return true;
    case Qt::Key_Space:
        if (window_.isBusy())
            return true;
        if (fullScreenShown)
            setSlideshowTimer(!slideshowRunning()); // as a click on the full-screen picture
        else
            toggleSlideshow();
        return true;
    default:
        break;
    }

    // The zoom keys do what the zoom bar's buttons do, where the bar is offered.
    if (fullScreenShown || slideshowRunning() || !selectedIsPhoto())
        return false;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        zoomFit();
        return true;
    case Qt::Key_1:
        zoomActualSize();
        return true;
    default:
        return false;
    }
}

bool Viewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return keyEvent(watched, static_cast<QKeyEvent*>(event));
    if (watched == window_.PicShowMe)
        return pictureEvent(event);
    if (watched == window_.PicK_ShowMe)
        return areaEvent(event);
    if (watched == window_.List_LST->viewport() && event->type() == QEvent::MouseMove) {
        if (!slideshowRunning())
            window_.SP1->hide();
        window_.List_LST->setToolTip(
            window_.List_LST->count() > 0
                ? QStringLiteral("双击mp3音乐即可播放")
                : QStringLiteral("点击上面第一个按钮选取或拖放图片、音乐及歌词来这里"));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lyalbum::ui
