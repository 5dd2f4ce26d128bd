/*
 * Builds and drives the progress window: a caption above a boxed bar, a job name under it, and on
 * request a cancel button in an extra row below. Work reports through step, which sets the caption
 * and sizes the bar from a clamped fraction. offerCancel installs an application-wide event
 * filter, so Escape in this window or in keysFrom's window calls pressCancel, which emits
 * cancelRequested once. Hiding resets everything and removes the filter, except while stepAside
 * hides it for a question; comeBack shows it again unless closeEvent ran meanwhile. The background
 * is a slice of the toolbar picture, kept at the screen's pixel ratio.
 */
#include "FrmJD.h"

#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"
#include "ui/common/PlainText.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lyalbum::ui {

namespace {

const QColor kTextColor(92, 28, 112);
const QColor kBarColor(250, 15, 255);
const QColor kFrameColor(150, 60, 190);
const QColor kFrameFill(255, 240, 252);
// The plain stretch of the toolbar picture the window takes for its background (twips 8700,
// 0, 1750, 750 of the toolbar).
const QRectF kBackgroundSource(580, 0, 1750.0 / 15, 50);
// The bar's box. The caption starts at its left edge, the job name sits 4 px under its bottom, and
// the cancel button lines up with its right edge.
constexpr QRect kFrameRect(9, 27, 297, 17);
// The height the window gains while the cancel button shows; the button itself is 6 px shorter
// than this row.
constexpr int kCancelRowHeight = 28;

} // namespace

FrmJD::FrmJD(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(kSize);
    setWindowTitle(QStringLiteral("岚影音乐电子相册"));
    // Showing does not take the focus, so keys keep going to the main window; the event filter
    // still catches Escape there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, kTextColor);

    lblJDBT = new QLabel(this);
    lblJDBT->setFont(heitiFont(9));
    lblJDBT->setPalette(textPalette);
    lblJDBT->move(kFrameRect.left(), 7);

    // PicJDK is the box and PicJD, its child, is the filled bar; setFraction sets the bar's width
    // as a share of the box's contents rect.
    PicJDK = new QFrame(this);
    PicJDK->setGeometry(kFrameRect);
    PicJDK->setFrameShape(QFrame::Box);
    PicJDK->setLineWidth(1);
    QPalette framePalette = PicJDK->palette();
    framePalette.setColor(QPalette::Window, kFrameFill);
    framePalette.setColor(QPalette::WindowText, kFrameColor);
    PicJDK->setPalette(framePalette);
    PicJDK->setAutoFillBackground(true);

    PicJD = new QWidget(PicJDK);
    QPalette barPalette = PicJD->palette();
    barPalette.setColor(QPalette::Window, kBarColor);
    PicJD->setPalette(barPalette);
    PicJD->setAutoFillBackground(true);

    // lblXC takes lblJDBT's colour.
    lblXC = new QLabel(this);
    lblXC->setFont(heitiFont(9));
    lblXC->setPalette(textPalette);
    lblXC->setAlignment(Qt::AlignCenter);
    lblXC->setGeometry(kFrameRect.left(), kFrameRect.bottom() + 4, kFrameRect.width(), 18);

    // Starts the window empty with a zero bar. cmdCancel is still null here, so only the labels
    // and the bar are cleared.
    reset();
}

FrmJD::~FrmJD() = default;

void FrmJD::offerCancel(QWidget* keysFrom) {
    // The button is made on the first offer and reused after that; each offer only changes
    // keysFrom, the cancelling flag and its visibility.
    if (!cmdCancel) {
        cmdCancel = new QPushButton(QStringLiteral("取消"), this);
        cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        cmdCancel->setFont(heitiFont(9));
        cmdCancel->setCursor(Qt::PointingHandCursor);
        cmdCancel->setFocusPolicy(Qt::StrongFocus);
        cmdCancel->setAccessibleName(QStringLiteral("取消"));
        // The button is at least 64 px wide. Its right edge meets kFrameRect.right() and its top
        // is at y 73, just below the base height of 72.
        const int width = std::max(64, cmdCancel->sizeHint().width());
        cmdCancel->setGeometry(kFrameRect.right() - width + 1, kSize.height() + 1, width,
                               kCancelRowHeight - 6);
        connect(cmdCancel, &QPushButton::clicked, this, &FrmJD::pressCancel);
    }
    keysFrom_ = keysFrom;
    // Escape reaches whichever widget has the focus, in this window or in the other one.
    qApp->installEventFilter(this);
    // A new offer clears an earlier cancel, so the button works again.
    cancelling_ = false;
    cmdCancel->setEnabled(true);
    cmdCancel->show();
    // The window grows by the cancel row to 315 × 100.
    setFixedSize(kSize.width(), kSize.height() + kCancelRowHeight);
}

bool FrmJD::cancelOffered() const {
    return cmdCancel && !cmdCancel->isHidden();
}

void FrmJD::pressCancel() {
    // A second click or Escape while cancelling does nothing, so cancelRequested fires at most
    // once per offer.
    if (!cancelOffered() || cancelling_)
        return;
    cancelling_ = true;
    cmdCancel->setEnabled(false);
    // The caption is set before the signal; from now on step leaves the caption alone because
    // cancelling_ is true.
    setCaption(QStringLiteral("正在取消..."));
    Q_EMIT cancelRequested();
}

void FrmJD::stepAside() {
    if (isHidden())
        return;
    // steppingAside_ is true only during hide(), so hideEvent keeps the caption, the bar and the
    // cancel state.
    steppingAside_ = true;
    hide();
    steppingAside_ = false;
    aside_ = true;
}

void FrmJD::comeBack() {
    // exchange clears aside_ in every case. A window that its work closed while it was aside stays
    // hidden.
    if (!std::exchange(aside_, false) || closed_)
        return;
    show();
    raise();
}

void FrmJD::closeEvent(QCloseEvent* event) {
    // A pending comeBack must not show the window again after this; showCentred clears the flag.
    closed_ = true;
    aside_ = false;
    reset();
    QWidget::closeEvent(event);
}

void FrmJD::setCaption(const QString& text) {
    setPlainText(*lblJDBT, text);
    // The label is only positioned, so it is resized to fit each new text.
    lblJDBT->adjustSize();
}

QString FrmJD::caption() const {
    return lblJDBT->text();
}

void FrmJD::setJobName(const QString& text) {
    setPlainText(*lblXC, text);
}

QString FrmJD::jobName() const {
    return lblXC->text();
}

void FrmJD::setFraction(double fraction) {
    // NaN and infinities become 0; otherwise the value is clamped, so 1.7 gives 1 and -0.2 gives
    // 0.
    fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const QRect inner = PicJDK->contentsRect();
    // For example, with contents 295 px wide and a fraction of 0.5, the bar is lround(147.5) = 148
    // px wide.
    PicJD->setGeometry(inner.left(), inner.top(), barWidth(), inner.height());
    // A zero-width bar is hidden rather than left as an empty widget.
    PicJD->setVisible(barWidth() > 0);
}

int FrmJD::barWidth() const {
    return static_cast<int>(std::lround(barFullWidth() * fraction_));
}

int FrmJD::barFullWidth() const {
    return PicJDK->contentsRect().width();
}

void FrmJD::showCentred() {
    // Uses the parent's screen when there is a parent; otherwise the primary screen. With no
    // screen the position is left as it is.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area(QPoint(0, 0), size());
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    // Clearing closed_ lets a later stepAside and comeBack pair show the window again.
    closed_ = false;
    show();
    raise();
}

void FrmJD::step(const QString& caption, double fraction) {
    if (!cancelling_) // "正在取消..." stays until the work has stopped
        setCaption(caption);
    setFraction(fraction);
}

void FrmJD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Any screen denser than 1× gets the 2× picture. The picture is reloaded only when that choice
    // changes, such as after a move to another screen.
    const qreal wanted = devicePixelRatioF() > 1 ? 2 : 1;
    if (toolbar_.isNull() || toolbar_.devicePixelRatio() != wanted)
        toolbar_ = pictures::image(pictures::Picture::Toolbar, wanted);
    const QImage& toolbar = toolbar_;
    const qreal scale = toolbar.devicePixelRatio();
    // The source is given in logical units and scaled into image pixels; at 2× it becomes (1160,
    // 0, 233.3, 100).
    const QRectF source(kBackgroundSource.topLeft() * scale, kBackgroundSource.size() * scale);
    painter.drawImage(QRectF(rect()), toolbar, source);
    // SP1: a one-pixel frame just inside the edge.
    painter.setPen(QPen(kTextColor, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px pen exactly on the outermost row of pixels.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void FrmJD::hideEvent(QHideEvent* event) {
    // A window shown again starts empty, as a freshly loaded one would; one that only stepped
    // aside for a question keeps what it showed.
    if (!steppingAside_)
        reset();
    QWidget::hideEvent(event);
}

// The button is hidden and the size restored only once the button exists. Removing the filter
// stops Escape from being caught.
void FrmJD::reset() {
    setCaption({});
    setJobName({});
    setFraction(0);
    if (cmdCancel) {
        cmdCancel->hide();
        cancelling_ = false;
        setFixedSize(kSize);
    }
    qApp->removeEventFilter(this);
}

bool FrmJD::eventFilter(QObject* watched, QEvent* event) {
    // Lets every event pass except an Escape key press on a widget while a cancel offer shows and
    // the window is visible.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
        !watched->isWidgetType() || !cancelOffered() || !isVisible())
        return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // Only Escape from this window or from keysFrom's window counts. keysFrom_ is a QPointer, so a
    // deleted widget reads as null.
    if (window != this && (!keysFrom_ || window != keysFrom_->window()))
        return false;
    pressCancel();
    // Returning true consumes the Escape, so the focused widget never sees it.
    return true;
}

} // namespace lyalbum::ui
