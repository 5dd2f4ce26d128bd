#include "Canvas.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace lyalbum::ui {

namespace {

// The backing image follows the screen's scale, so text and pictures stay sharp on HiDPI screens
// while every position stays in logical pixels.
QSize deviceSize(QSize logicalSize, qreal ratio) {
    return {qMax(1, qRound(logicalSize.width() * ratio)), qMax(1, qRound(logicalSize.height() * ratio))};
}

QImage makeBacking(QSize logicalSize, qreal ratio, const QColor& fill) {
    QImage image(deviceSize(logicalSize, ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

} // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    printFont_ = font();
    image_ = makeBacking(size(), devicePixelRatioF(), backColor_);
}

void Canvas::clear() {
    later_ = {};
    image_ = makeBacking(size(), devicePixelRatioF(), backColor_);
    if (!picture_.isNull()) {
        QPainter painter(&image_);
        painter.drawImage(QPointF(0, 0), picture_);
    }
    printPosition_ = {};
    updateInSight();
}

void Canvas::setBackColor(const QColor& color) {
    backColor_ = color;
}
QColor Canvas::backColor() const {
    return backColor_;
}
void Canvas::setForeColor(const QColor& color) {
    foreColor_ = color;
}
QColor Canvas::foreColor() const {
    return foreColor_;
}
void Canvas::setPrintFont(const QFont& font) {
    printFont_ = font;
}
QFont Canvas::printFont() const {
    return printFont_;
}

void Canvas::drawImage(const QImage& image, const QRectF& target) {
    if (image.isNull())
        return;
    followSize();
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target.isEmpty() ? QRectF(rect()) : target, image, QRectF(image.rect()));
    painter.end();
    updateInSight();
}

void Canvas::printText(const QString& text) {
    followSize();
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(printFont_);
    painter.setPen(foreColor_);
    const QFontMetricsF metrics(printFont_, &image_);
    // Every line of a text with line breaks starts at the left edge, as a picture box prints.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal x = i == 0 ? printPosition_.x() : 0.0;
        painter.drawText(QPointF(x, printPosition_.y() + metrics.ascent()), lines[i]);
        printPosition_ = QPointF(0, printPosition_.y() + metrics.height());
    }
    painter.end();
    updateInSight();
}

void Canvas::printTextIn(const QRectF& box, Qt::Alignment alignment, const QString& text) {
    followSize();
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(printFont_);
    painter.setPen(foreColor_);
    painter.drawText(box, int(alignment), text);
    painter.end();
    updateInSight();
}

void Canvas::setPrintPosition(const QPointF& position) {
    printPosition_ = position;
}
QPointF Canvas::printPosition() const {
    return printPosition_;
}

QSizeF Canvas::textSize(const QString& text) const {
    followSize(); // measured on the backing image, as printed
    const QFontMetricsF metrics(printFont_, &image_);
    const QStringList lines = text.split(u'\n');
    qreal width = 0;
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * lines.size()};
}

const QImage& Canvas::image() const {
    followSize();
    return image_;
}

void Canvas::setPicture(const QImage& picture) {
    picture_ = picture;
    clear();
}

void Canvas::drawLater(std::function<void(Canvas&)> draw) {
    later_ = std::move(draw);
    image_ = QImage();
    printPosition_ = {};
    updateInSight();
}

Canvas::Drawing Canvas::takeDrawing() {
    Drawing drawing{std::move(image_), std::move(later_)};
    image_ = QImage();
    later_ = {};
    return drawing;
}

void Canvas::setDrawing(Drawing drawing) {
    image_ = std::move(drawing.image);
    later_ = std::move(drawing.later);
    printPosition_ = {};
    updateInSight();
}

void Canvas::updateInSight() {
    // Out of its parents' sight nothing is painted, and it is painted whole when it comes into
    // sight. Marking it dirty regardless costs the window a look through all its siblings at the
    // next paint: with a hundred thousand thumbnails, seconds.
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        if (!w->geometry().intersects(w->parentWidget()->rect()))
            return;
    }
    update();
}

void Canvas::drawNow() const {
    if (!later_)
        return;
    const std::function<void(Canvas&)> draw = std::move(later_);
    later_ = {};
    // A canvas is never a const object: only reading it (image(), painting) comes through here.
    auto& self = const_cast<Canvas&>(*this);
    self.clear();
    draw(self);
}

void Canvas::paintEvent(QPaintEvent* event) {
    followSize();
    QPainter painter(this);
    painter.fillRect(event->rect(), backColor_);
    painter.drawImage(QPointF(0, 0), image_);
}

void Canvas::followSize() const {
    drawNow();
    // The drawing survives a resize; new room shows the back colour (and the picture, if any).
    const qreal ratio = devicePixelRatioF();
    if (image_.size() == deviceSize(size(), ratio) && image_.devicePixelRatio() == ratio)
        return;
    QImage grown = makeBacking(size(), ratio, backColor_);
    QPainter painter(&grown);
    if (!picture_.isNull())
        painter.drawImage(QPointF(0, 0), picture_);
    painter.drawImage(QPointF(0, 0), image_);
    painter.end();
    image_ = std::move(grown);
}

void Canvas::resizeEvent(QResizeEvent* event) {
    // A drawing still to come is made at the size the canvas has then.
    if (!later_)
        followSize();
    QWidget::resizeEvent(event);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes back here.
    event->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked(event->position().toPoint());
    event->accept();
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_EMIT doubleClicked(event->position().toPoint());
    event->accept();
}

} // namespace lyalbum::ui
