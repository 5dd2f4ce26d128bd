#include "FrmJD.h"

#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"
#include "ui/common/PlainText.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace lyalbum::ui {

namespace {

const QColor kTextColor(92, 28, 112);
const QColor kBarColor(250, 15, 255);
const QColor kFrameColor(150, 60, 190);
const QColor kFrameFill(255, 240, 252);
// The plain stretch of the toolbar picture the window takes for its background (twips 8700,
// 0, 1750, 750 of the toolbar).
const QRectF kBackgroundSource(580, 0, 1750.0 / 15, 50);
constexpr QRect kFrameRect(9, 27, 297, 17);

} // namespace

FrmJD::FrmJD(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(kSize);
    setWindowTitle(QStringLiteral("岚影音乐电子相册"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, kTextColor);

    lblJDBT = new QLabel(this);
    lblJDBT->setFont(heitiFont(9));
    lblJDBT->setPalette(textPalette);
    lblJDBT->move(kFrameRect.left(), 7);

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

    reset();
}

void FrmJD::setCaption(const QString& text) {
    setPlainText(*lblJDBT, text);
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
    fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const QRect inner = PicJDK->contentsRect();
    PicJD->setGeometry(inner.left(), inner.top(), barWidth(), inner.height());
    PicJD->setVisible(barWidth() > 0);
}

int FrmJD::barWidth() const {
    return static_cast<int>(std::lround(barFullWidth() * fraction_));
}

int FrmJD::barFullWidth() const {
    return PicJDK->contentsRect().width();
}

void FrmJD::showCentred() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area(QPoint(0, 0), size());
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    show();
    raise();
}

void FrmJD::step(const QString& caption, double fraction) {
    setCaption(caption);
    setFraction(fraction);
}

void FrmJD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal wanted = devicePixelRatioF() > 1 ? 2 : 1;
    if (toolbar_.isNull() || toolbar_.devicePixelRatio() != wanted)
        toolbar_ = pictures::image(pictures::Picture::Toolbar, wanted);
    const QImage& toolbar = toolbar_;
    const qreal scale = toolbar.devicePixelRatio();
    const QRectF source(kBackgroundSource.topLeft() * scale, kBackgroundSource.size() * scale);
    painter.drawImage(QRectF(rect()), toolbar, source);
    // SP1: a one-pixel frame just inside the edge.
    painter.setPen(QPen(kTextColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void FrmJD::hideEvent(QHideEvent* event) {
    // A window shown again starts empty, as a freshly loaded one would.
    reset();
    QWidget::hideEvent(event);
}

void FrmJD::reset() {
    setCaption({});
    setJobName({});
    setFraction(0);
}

} // namespace lyalbum::ui
