/*
 * Builds the full-screen slideshow window: a black Canvas filling the window, with a red name
 * label laid over it. coverScreen puts the window on a screen, and placeControls redoes the layout
 * on every resize. An event filter on the picture turns mouse releases and double-clicks into
 * pictureClicked and pictureDoubleClicked.
 */
#include "FrmQuanPin.h"

#include "platform/SessionPlatform.h"
#include "ui/common/Canvas.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace lyalbum::ui {

FrmQuanPin::FrmQuanPin(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("全屏幻灯轮播"));
    // Closing the window destroys it and its children.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    PicShowMe = new Canvas(this);
    PicShowMe->setBackColor(Qt::black);
    PicShowMe->clear();
    PicShowMe->installEventFilter(this);

    lblName = new QLabel(this);
    lblName->setAlignment(Qt::AlignCenter);
    QFont arial(QStringLiteral("Arial"), 12);
    arial.setBold(true);
    lblName->setFont(arial);
    QPalette red = lblName->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblName->setPalette(red);
    // The label is see-through and passes mouse events on, so a click over the name still reaches
    // the picture and its filter.
    lblName->setAttribute(Qt::WA_TranslucentBackground);
    lblName->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrmQuanPin::coverScreen(QScreen* screen) {
    // The platform name decides whether the window must ask for full screen instead of setting its
    // own geometry.
    coverScreen(screen, platform::windowsPlaceThemselves(QGuiApplication::platformName()));
}

void FrmQuanPin::coverScreen(QScreen* screen, bool asFullScreen) {
    // A null screen keeps the current screen and geometry, but the window may still go full screen
    // and is laid out again.
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    if (asFullScreen)
        setWindowState(windowState() | Qt::WindowFullScreen);
    placeControls();
}

void FrmQuanPin::resizeEvent(QResizeEvent* event) {
    placeControls();
    QWidget::resizeEvent(event);
}

void FrmQuanPin::placeControls() {
    PicShowMe->setGeometry(0, 0, width(), height());
    const int nameHeight = lblName->sizeHint().height();
    // The label spans the full width, with its top 40 pixels above the picture's bottom. For
    // example, at 1080 high it starts at y 1040.
    lblName->setGeometry(0, PicShowMe->height() - 40, PicShowMe->width(), nameHeight);
    lblName->raise();
}

bool FrmQuanPin::eventFilter(QObject* watched, QEvent* event) {
    if (watched != PicShowMe)
        return QWidget::eventFilter(watched, event);
    // A click is press and release; the release that finishes a double-click is not a click.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // Qt delivers press, release, double-click, release. This flag swallows that final release
        // so a double-click does not also emit pictureClicked.
        if (releaseEndsDoubleClick_) {
            releaseEndsDoubleClick_ = false;
            return true;
        }
        // Only a left-button release counts as a click, but releases of other buttons are consumed
        // too.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Q_EMIT pictureClicked();
        return true;
    case QEvent::MouseButtonDblClick:
        releaseEndsDoubleClick_ = true;
        Q_EMIT pictureDoubleClicked();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace lyalbum::ui
