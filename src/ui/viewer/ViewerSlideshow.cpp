// The slideshow Timer1, the full-screen window and the keys of the picture.
#include "Viewer.h"

#include "DisplayText.h"
#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "PictureArea.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include <QKeyEvent>

namespace lyalbum::ui {

namespace {

using workset::ItemKind;

} // namespace

bool Viewer::slideshowRunning() const {
    return timer1_->isActive();
}

void Viewer::toggleSlideshow() {
    if (set_.isEmpty()) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("您还没有打开相册，或选取照片(音乐)～～"));
        return;
    }
    const bool starting = !slideshowRunning();
    if (starting) {
        const TipRequest tip = slideshowTip();
        services_.tips.showFloatTip(tip.title, tip.text, tip.key);
    }
    // The lyrics give the picture area back to the photos.
    if (lyrics_.isVisible()) {
        lyrics_.hide();
        area_.show();
    }
    area_.picture().setForeColor(QColor(255, 0, 0));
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
    services_.highlight.showSlideshowHighlight(running);
}

void Viewer::slideshowTick() {
    workset::WorkingSet& set = set_;
    const int selectedRow = list_.currentRow();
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
        worksetView_.selectItem(*row + 1);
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
    if (services_.tips.floatTipShown())
        services_.tips.hideFloatTip();
    if (frmQuanPin_)
        frmQuanPin_->close();
    // The main picture has not seen the photos shown in full screen.
    if (selectedIsPhoto())
        showSelectedItem();
    area_.window()->activateWindow();
}

void Viewer::stepPhoto(int direction) {
    const int count = set_.count();
    for (int n = worksetView_.selectedItem() + direction; n >= 1 && n <= count; n += direction) {
        if (set_.kind(n) == ItemKind::Photo) {
            worksetView_.selectItem(n);
            return;
        }
    }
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
    if (watched == &notes_ && key != Qt::Key_F11 && key != Qt::Key_Escape)
        return false;
    if (event->isAutoRepeat() && key != Qt::Key_Plus && key != Qt::Key_Equal && key != Qt::Key_Minus)
        return fullScreenShown || watched != &notes_;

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
        if (fullScreenShown) {
            stepPhoto(key == Qt::Key_Left ? -1 : +1);
            return true;
        }
        // Wherever the focus is (but the notes box), as the arrows do in the list.
        if (list_.isList(watched))
            return false;
        worksetView_.stepSelection(key == Qt::Key_Left ? -1 : +1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // A presenter's remote sends these; in the window they keep their work in the list.
        if (!fullScreenShown)
            return false;
        stepPhoto(key == Qt::Key_PageUp ? -1 : +1);
        return true;
    case Qt::Key_Space:
        // In the list it ticks the row, as list views do; in the window it plays and pauses (F5
        // is the slideshow's key); in the full-screen window it holds and goes on with the show.
        if (!fullScreenShown && list_.isList(watched))
            return false;
        if (services_.busy.isBusy())
            return true;
        if (fullScreenShown)
            setSlideshowTimer(!slideshowRunning()); // as a click on the full-screen picture
        else
            Q_EMIT playPauseKeyPressed();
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
    if (watched == frmQuanPin_.data() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        Q_EMIT fullScreenShown(event->type() == QEvent::Show);
    // Compared by address: while the window is taken down the area may be half gone already.
    if (watched == watchedPicture_)
        return pictureEvent(event);
    if (watched == &area_)
        return areaEvent(event);
    return QObject::eventFilter(watched, event);
}

} // namespace lyalbum::ui
