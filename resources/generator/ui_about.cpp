// The about box's scrolling picture: three scenes, one for each thing the program does, stacked so
// that the picture scrolls up through them.

#include "ui_pictures.h"

#include "shapes.h"
#include "ui_palette.h"

namespace ui_pictures {

namespace {

// Every scene gets a 180-unit-high slot; three stacked make the 180 × 540 picture that the
// about_scroll job expects.
constexpr qreal kWidth = 180;
constexpr qreal kScene = 180;

// Draws one tilted photo around centre, rotated by angle degrees; save and restore keep the
// translation, rotation, pen and brush from reaching the caller.
void paintFramedPhoto(QPainter& p, QPointF centre, QSizeF size, qreal angle, const QColor& sky,
                      const QColor& hill) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF frame(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 40, 130, 40));
    p.drawRoundedRect(frame.translated(2, 3), 3, 3);
    p.setBrush(kPaper);
    p.setPen(QPen(QColor(214, 160, 224), 1));
    p.drawRoundedRect(frame, 3, 3);
    // The photo is inset 6 on three sides and 16 at the bottom, leaving a caption strip; a 70 × 70
    // frame gives a 58 × 48 photo.
    const QRectF photo = frame.adjusted(6, 6, -6, -16);
    QLinearGradient g(photo.topLeft(), photo.bottomLeft());
    g.setColorAt(0, sky);
    g.setColorAt(1, QColor(255, 220, 238));
    p.setPen(Qt::NoPen);
    p.fillRect(photo, g);
    p.setBrush(QColor(255, 246, 214));
    p.drawEllipse(QPointF(photo.left() + photo.width() * 0.72, photo.top() + photo.height() * 0.3), 5, 5);
    // Closed along the bottom edge, with two quadratic humps that rise from the left edge and end
    // on the right edge, so the hill colour fills everything below them.
    QPainterPath hills;
    hills.moveTo(photo.bottomLeft());
    hills.lineTo(photo.left(), photo.bottom() - photo.height() * 0.3);
    hills.quadTo(photo.left() + photo.width() * 0.3, photo.top() + photo.height() * 0.35,
                 photo.left() + photo.width() * 0.55, photo.bottom() - photo.height() * 0.25);
    hills.quadTo(photo.left() + photo.width() * 0.8, photo.top() + photo.height() * 0.45, photo.right(),
                 photo.bottom() - photo.height() * 0.35);
    hills.lineTo(photo.bottomRight());
    hills.closeSubpath();
    p.setBrush(hill);
    p.drawPath(hills);
    p.restore();
}

// top is the scene's slot offset (0 for this first scene); every y is measured from it.
void paintAlbumScene(QPainter& p, qreal top) {
    paintFramedPhoto(p, {62, top + 66}, {70, 70}, -10, QColor(206, 186, 250), QColor(190, 90, 210));
    paintFramedPhoto(p, {118, top + 62}, {70, 70}, 8, QColor(250, 200, 236), QColor(150, 70, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    QPainterPath heart;
    // Two mirrored cubic curves run from the point at (90, top + 118) up to the dip at (90, top +
    // 102), so the heart is symmetric about x = 90.
    heart.moveTo(90, top + 118);
    heart.cubicTo(74, top + 106, 80, top + 94, 90, top + 102);
    heart.cubicTo(100, top + 94, 106, top + 106, 90, top + 118);
    p.drawPath(heart);
}

void paintMusicScene(QPainter& p, qreal top) {
    // A disc, notes and a lyric line under it.
    const QPointF c(68, top + 56);
    QRadialGradient disc(c, 40);
    disc.setColorAt(0, QColor(255, 255, 255));
    disc.setColorAt(0.25, QColor(246, 220, 250));
    disc.setColorAt(1, QColor(214, 160, 236));
    p.setPen(QPen(QColor(190, 120, 210), 1));
    p.setBrush(disc);
    p.drawEllipse(c, 40, 40);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(c, 12, 12);
    p.setBrush(kPink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: a 60° highlight starting at 30°, on the disc's
    // upper right at radius 31.
    p.drawArc(QRectF(c.x() - 31, c.y() - 31, 62, 62), 30 * 16, 60 * 16);
    QLinearGradient fill(110, top + 20, 160, top + 90);
    fill.setColorAt(0, QColor(255, 70, 220));
    fill.setColorAt(1, QColor(140, 56, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The 100-unit notes, scaled by 0.55 to about 55 units and turned 8°, sit right of the disc
    // inside the gradient's span.
    p.drawPath(shapes::placed(shapes::beamedNotes(), {112, top + 22}, 0.55, 8));
}

void paintSafeScene(QPainter& p, qreal top) {
    const QRectF safe(46, top + 14, 88, 96);
    QLinearGradient body(safe.topLeft(), safe.bottomRight());
    body.setColorAt(0, QColor(236, 140, 236));
    body.setColorAt(1, QColor(130, 56, 186));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 40, 130, 40));
    p.drawRoundedRect(safe.translated(2, 3), 8, 8);
    p.setBrush(body);
    p.setPen(QPen(kInk, 1.2));
    p.drawRoundedRect(safe, 8, 8);
    const QRectF door = safe.adjusted(9, 9, -9, -9);
    p.setBrush(QColor(255, 255, 255, 60));
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
    p.drawRoundedRect(door, 5, 5);
    const QPointF dial = door.center();
    p.setBrush(QColor(255, 246, 252));
    p.setPen(QPen(kInk, 1.2));
    p.drawEllipse(dial, 15, 15);
    // Twelve ticks 30° apart, each from radius 10 to 12.5; save and restore undo every turn so the
    // rotations do not add up.
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(dial);
        p.rotate(i * 30);
        p.setPen(QPen(QColor(170, 100, 190), 1));
        p.drawLine(QPointF(0, -12.5), QPointF(0, -10));
        p.restore();
    }
    p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(dial, dial + QPointF(6, -5));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(dial, 2.5, 2.5);
    p.setBrush(QColor(255, 230, 250));
    // A 3 × 20 handle 6 units inside the door's right edge, centred on the dial's height.
    p.drawRoundedRect(QRectF(door.right() - 6, dial.y() - 10, 3, 20), 1.5, 1.5);
}

} // namespace

// The captions under each scene are printed by the about window at the screen's own pixels.
void paintAboutScroll(QPainter& p) {
    // One gradient over all 540 units, so the colour flows on without a seam as the picture
    // scrolls.
    QLinearGradient bg(0, 0, 0, 3 * kScene);
    bg.setColorAt(0, QColor(255, 255, 255));
    bg.setColorAt(0.5, QColor(255, 240, 252));
    bg.setColorAt(1, QColor(250, 236, 255));
    p.fillRect(QRectF(0, 0, kWidth, 3 * kScene), bg);
    // One soft light spot per scene: at y 30, 250 and 450.
    shapes::softCircle(p, {150, 30}, 60, QColor(249, 122, 201, 40));
    shapes::softCircle(p, {30, 250}, 70, QColor(186, 146, 240, 40));
    shapes::softCircle(p, {160, 450}, 70, QColor(249, 122, 201, 36));
    // The scenes start at 0, 180 and 360.
    paintAlbumScene(p, 0);
    paintMusicScene(p, kScene);
    paintSafeScene(p, 2 * kScene);
    // Small dividers between the scenes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 160, 230));
    // Three dots at x 80, 90 and 100, two units above each boundary between scenes (y 180 and
    // 360).
    for (const qreal y : {kScene, 2 * kScene})
        for (const qreal x : {80.0, 90.0, 100.0})
            p.drawEllipse(QPointF(x, y - 2), 1.5, 1.5);
}

} // namespace ui_pictures
