// The toolbar: 15 equal zones, icons in zones 0–7 and 9, each drawn in the 41 × 41 square the
// highlight frame takes in its zone.

#include "ui_pictures.h"

#include "shapes.h"
#include "ui_palette.h"

#include <QPainterPathStroker>

#include <cmath>

namespace ui_pictures {

namespace {

// A small landscape: two hills and a sun, inside rect r.
void paintLandscape(QPainter& p, const QRectF& r) {
    // Everything between save and restore, including the clip to r, stays local, so the sun and
    // the hills cannot spill past r and the caller gets its clip, pen and brush back. The hills
    // are one closed outline: up the left edge, over two peaks at 38% and 76% of the width, down
    // to the right edge, then back along the bottom.
    p.save();
    p.setClipRect(r);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(214, 190, 250));
    sky.setColorAt(1, QColor(255, 214, 236));
    p.setPen(Qt::NoPen);
    p.fillRect(r, sky);
    p.setBrush(QColor(255, 244, 200));
    // The sun sits 28% across and 32% down, with a radius of 15% of r's height; for a
    // 20-pixel-tall r that is a disc of radius 3.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.32), r.height() * 0.15,
                  r.height() * 0.15);
    QPainterPath hills;
    hills.moveTo(r.left(), r.bottom());
    hills.lineTo(r.left(), r.top() + r.height() * 0.78);
    hills.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.42);
    hills.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.66);
    hills.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.5);
    hills.lineTo(r.right(), r.top() + r.height() * 0.8);
    hills.lineTo(r.right(), r.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(196, 84, 208));
    p.drawPath(hills);
    p.restore();
}

// A photo card: white frame with a landscape; angle in degrees around its centre.
void paintPhoto(QPainter& p, const QRectF& r, qreal angle = 0) {
    // The card is drawn around the origin after translating to r's centre, so the rotation turns
    // it about its own centre and not about the picture's corner.
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    paintGlyph(p, shapes::rounded(local, 1.5));
    // The 2.5 inset on every side leaves a band of the card showing around the landscape as its
    // frame.
    paintLandscape(p, local.adjusted(2.5, 2.5, -2.5, -2.5));
    p.restore();
}

// A round badge with a white sign in it (plus, arrow …), bottom right of an icon.
void paintBadge(QPainter& p, QPointF centre, qreal radius, const QPainterPath& sign) {
    // A translucent disc 1.5 lower is drawn first as a shadow, then the gradient disc with a white
    // 1.4 outline, then the sign on top. Painter state is not restored: the caller is left with no
    // pen and a white brush.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 20, 110, 70));
    p.drawEllipse(centre + QPointF(0, 1.5), radius, radius);
    // The gradient's centre is moved up and left of the disc's centre; for radius 7.5 that is 2.25
    // left and 3 up, with a gradient radius of 10.5.
    QRadialGradient g(centre - QPointF(radius * 0.3, radius * 0.4), radius * 1.4);
    g.setColorAt(0, QColor(255, 110, 236));
    g.setColorAt(1, kAccent);
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255), 1.4));
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Signs are built around (0, 0), so they are moved onto the badge's centre here.
    p.drawPath(sign.translated(centre));
}

// Two bars centred on the origin, each 2 × half long; with half 4 and thickness 2.4 they are 8 ×
// 2.4. Winding fill keeps their overlap filled, and simplified() merges them into one outline.
QPainterPath plusSign(qreal half, qreal thickness) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRect(QRectF(-half, -thickness / 2, 2 * half, thickness));
    path.addRect(QRectF(-thickness / 2, -half, thickness, 2 * half));
    return path.simplified();
}

// An arrow pointing right, tip at (0, 0) before rotation.
QPainterPath arrowShape(qreal length, qreal shaft, qreal head, qreal headLength) {
    // The head runs from the tip back to x = −headLength with half-width head; the shaft, shaft/2
    // to each side, goes on back to x = −length. With length 15 and headLength 6.5, the shaft
    // covers x −15 to −6.5.
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(-headLength, -head);
    path.lineTo(-headLength, -shaft / 2);
    path.lineTo(-length, -shaft / 2);
    path.lineTo(-length, shaft / 2);
    path.lineTo(-headLength, shaft / 2);
    path.lineTo(-headLength, head);
    path.closeSubpath();
    return path;
}

void paintArrow(QPainter& p, QPointF tip, qreal angle, qreal length) {
    // The shape is moved so its tip lands on tip and turned by angle degrees; with y pointing
    // down, a positive angle such as 30 points it down and to the right.
    const QPainterPath arrow =
        QTransform().translate(tip.x(), tip.y()).rotate(angle).map(arrowShape(length, 4.2, 5.4, 6.5));
    // A translucent copy 1.5 lower serves as the shadow. State is not restored, so the caller is
    // left with a white pen and the accent brush.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 20, 110, 70));
    p.drawPath(arrow.translated(0, 1.5));
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kAccent);
    p.drawPath(arrow);
}

// A closed album: a book with a darker spine and a photo on its cover.
void paintAlbum(QPainter& p, const QRectF& r) {
    // Nothing here saves the painter, so the pen and brush left behind are those of the last fill.
    // The spine is a 3-wide band 1 inside the left edge.
    QLinearGradient cover(r.topLeft(), r.bottomRight());
    cover.setColorAt(0, QColor(255, 120, 226));
    cover.setColorAt(1, QColor(160, 60, 200));
    paintGlyph(p, shapes::rounded(r, 2.5), cover);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 20, 110, 110));
    p.drawRect(QRectF(r.left() + 1, r.top() + 1, 3, r.height() - 2));
    // The photo is inset 7 from the left and 4.5 from the top, r.width − 10 wide and 0.8 as tall
    // as wide. For r = (7, 5, 22, 29) it is 12 × 9.6 at (14, 9.5).
    const QRectF photo(r.left() + 7, r.top() + 4.5, r.width() - 10, (r.width() - 10) * 0.8);
    p.setBrush(Qt::white);
    p.drawRect(photo);
    paintLandscape(p, photo.adjusted(1.5, 1.5, -1.5, -1.5));
}

void paintPadlock(QPainter& p, QPointF topLeft) {
    // The lock is laid out in its own 14-wide square from topLeft. The body runs from y 6.5 to 17;
    // the shackle rises from y 7 inside the body, and the arc from 180° with a sweep of −180° goes
    // over the top of the 9 × 9 box.
    p.save();
    p.translate(topLeft);
    QPainterPath shackle;
    shackle.moveTo(2.5, 7);
    shackle.lineTo(2.5, 4.5);
    shackle.arcTo(QRectF(2.5, 0, 9, 9), 180, -180);
    shackle.lineTo(11.5, 7);
    // The stroker turns the open shackle line into a 2.4-wide band. Flat caps end it at y 7,
    // inside the body, and the union makes one outline, so the white pen does not trace a seam
    // where they meet.
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath body = shapes::rounded(QRectF(0, 6.5, 14, 10.5), 2);
    const QPainterPath lock = body.united(stroker.createStroke(shackle));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 20, 110, 70));
    p.drawPath(lock.translated(0, 1.5));
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kInk);
    p.drawPath(lock);
    p.setPen(Qt::NoPen);
    // The keyhole is a round hole with a slot under it, both in one light colour on the dark body.
    p.setBrush(QColor(255, 200, 246));
    p.drawEllipse(QPointF(7, 10.8), 1.8, 1.8);
    p.drawRect(QRectF(6.3, 11, 1.4, 3.4));
    p.restore();
}

void iconAddFiles(QPainter& p) {
    // The card is turned 6° against the clock; the plus badge sits at its lower right corner.
    paintPhoto(p, QRectF(5, 8, 26, 21), -6);
    paintBadge(p, {30, 29}, 7.5, plusSign(4, 2.4));
}

void iconMakeAlbum(QPainter& p) {
    // The padlock's square starts at (22, 20), over the album's lower right corner; it is drawn
    // second so it lies on top.
    paintAlbum(p, QRectF(7, 5, 22, 29));
    paintPadlock(p, {22, 20});
}

void iconOpenAlbum(QPainter& p) {
    // An open book: two pages over a cover, a photo on the left page and notes on the right.
    QPainterPath cover;
    // The cover dips to y 14 and 36 at the middle line x = 20.5, which gives the open book its
    // fold.
    cover.moveTo(3, 11);
    cover.lineTo(20.5, 14);
    cover.lineTo(38, 11);
    cover.lineTo(38, 33);
    cover.lineTo(20.5, 36);
    cover.lineTo(3, 33);
    cover.closeSubpath();
    QLinearGradient coverFill(0, 11, 0, 36);
    coverFill.setColorAt(0, QColor(255, 120, 226));
    coverFill.setColorAt(1, QColor(160, 60, 200));
    paintGlyph(p, cover, coverFill);
    QPainterPath left;
    left.moveTo(5.5, 8);
    left.cubicTo(11, 7, 16, 8, 20.5, 11);
    left.lineTo(20.5, 33);
    left.cubicTo(16, 30.5, 11, 30, 5.5, 31);
    left.closeSubpath();
    // The matrix maps x to 41 − x, mirroring the left page across x = 20.5 into the right one.
    const QPainterPath right = QTransform(-1, 0, 0, 1, 41, 0).map(left);
    p.setBrush(kPaper);
    p.setPen(QPen(kInk, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(left);
    p.drawPath(right);
    QPainterPath photo;
    photo.addPolygon(QPolygonF{{8.5, 12}, {18, 13.6}, {18, 24}, {8.5, 23}});
    photo.closeSubpath();
    p.save();
    // The landscape is painted into a plain rectangle and clipped to the slanted quadrilateral, so
    // it follows the page's tilt.
    p.setClipPath(photo);
    paintLandscape(p, QRectF(8.5, 11.5, 9.5, 13));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(shapes::placed(shapes::beamedNotes(), {23.5, 12.5}, 0.13));
    // Two thin lines, each 1 lower at the left than at the right and 2.5 apart, stand for the
    // notes' text.
    p.setPen(QPen(QColor(196, 130, 210), 1));
    for (int i = 0; i < 2; ++i)
        p.drawLine(QPointF(24, 27 + 2.5 * i), QPointF(33.5, 26 + 2.5 * i));
}

void iconClear(QPainter& p) {
    // A waste bin with its lid lifted a little.
    QPainterPath bin;
    // The bin is 22 wide at the top and narrows to 18 at the bottom.
    bin.moveTo(9.5, 14);
    bin.lineTo(31.5, 14);
    bin.lineTo(29.5, 36);
    bin.lineTo(11.5, 36);
    bin.closeSubpath();
    paintGlyph(p, bin);
    p.setPen(QPen(QColor(196, 110, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Each line ends 6% of its distance from the middle x = 20.5 further out; x = 15.5 ends at
    // 15.2, 20.5 stays straight and 25.5 ends at 25.8.
    for (const qreal x : {15.5, 20.5, 25.5})
        p.drawLine(QPointF(x, 18), QPointF(x + (x - 20.5) * 0.06, 32));
    p.save();
    // The lid is laid out around its own centre at (20.5, 10) and tipped 10° against the clock.
    // The 8 × 4 handle overlaps the bar, and simplified() merges them into one outline.
    p.translate(20.5, 10);
    p.rotate(-10);
    QPainterPath lid = shapes::rounded(QRectF(-13, -1.5, 26, 4.5), 1.5);
    lid.addRoundedRect(QRectF(-4, -4.5, 8, 4), 1.5, 1.5);
    paintGlyph(p, lid.simplified());
    p.restore();
}

void iconExtractAll(QPainter& p) {
    // Later shapes cover earlier ones, so the order sets the stacking: album, back photo, front
    // photo, then the arrow on top.
    paintAlbum(p, QRectF(4, 12, 19, 25));
    paintPhoto(p, QRectF(19, 4, 16, 13), 14);
    paintPhoto(p, QRectF(15, 9, 16, 13), 4);
    paintArrow(p, {38, 32}, 30, 15);
}

void iconExtractOne(QPainter& p) {
    // One photo, ticked as the chosen one, on its way out.
    paintPhoto(p, QRectF(6, 7, 25, 20), -5);
    QPainterPath tick;
    tick.moveTo(-3.2, 0.2);
    tick.lineTo(-0.8, 2.6);
    tick.lineTo(3.4, -2.2);
    // paintBadge fills its sign with no pen, so the open tick line is first turned into a 2.2-wide
    // filled outline with rounded ends and corners.
    QPainterPathStroker stroker;
    stroker.setWidth(2.2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    paintBadge(p, {9, 27}, 6.5, stroker.createStroke(tick));
    paintArrow(p, {38, 33}, 35, 16);
}

void iconSlideshow(QPainter& p) {
    // A screen on a stand with a play sign.
    QPainterPath stand;
    // The stand is drawn first: its top end at y 28 is then covered by the screen, whose bottom
    // edge is at 28.5.
    stand.moveTo(20.5, 28);
    stand.lineTo(14, 37);
    stand.moveTo(20.5, 28);
    stand.lineTo(27, 37);
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stand);
    const QRectF screen(4.5, 6.5, 32, 22);
    paintGlyph(p, shapes::rounded(screen, 2));
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0, QColor(246, 226, 255));
    glass.setColorAt(1, QColor(255, 206, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen.adjusted(2.5, 2.5, -2.5, -2.5));
    QPainterPath play;
    play.moveTo(17, 11.5);
    play.lineTo(27, 17.5);
    play.lineTo(17, 23.5);
    play.closeSubpath();
    p.setBrush(kAccent);
    // A pen of the same colour with round joins outlines the filled triangle, which rounds its
    // corners and grows it by 0.75 on every side.
    p.setPen(QPen(kAccent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(play);
}

void iconSettings(QPainter& p) {
    // A gear of eight teeth with a hole.
    const QPointF c(20.5, 20.5);
    QPainterPath gear;
    const int teeth = 8;
    // 32 points, 11.25° apart, are taken in groups of four: two on the 15.5 circle (a tooth's flat
    // top), then two on the 11.5 circle (the gap). The −1.5 step offset puts the first tooth from
    // −16.875° to −5.625°.
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal a = (i - 1.5) * M_PI * 2 / (teeth * 4);
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? 15.5 : 11.5;
        const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 5, 5);
    // The 5-radius hole is cut out of the path, so whatever lies behind shows through it. The
    // accent dot of radius 2.2 is drawn inside the hole.
    paintGlyph(p, gear.subtracted(hole));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(c, 2.2, 2.2);
}

void iconHelp(QPainter& p) {
    QPainterPath circle;
    circle.addEllipse(QPointF(20.5, 20.5), 15, 15);
    QRadialGradient g(QPointF(16, 14), 22);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(255, 226, 250));
    paintGlyph(p, circle, g);
    QPainterPath mark;
    // The glyph is laid out from the origin, then moved so the centre of its own bounding box
    // lands on (20.5, 20.5). It is centred whatever the font's metrics are.
    mark.addText(0, 0, pixelFont(24, true), QStringLiteral("?"));
    const QRectF box = mark.boundingRect();
    mark.translate(20.5 - box.center().x(), 20.5 - box.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(mark);
}

using IconPainter = void (*)(QPainter&);

// A faint ornament for the empty end of the bar: notes and soft light spots.
void paintOrnament(QPainter& p) {
    // The coordinates are in the whole bar's space, far right of the icons. The ornament is drawn
    // before the icons, so any icon painted over it wins.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawPath(shapes::placed(shapes::beamedNotes(), {512, 9}, 0.3, -8));
    p.drawPath(shapes::placed(shapes::beamedNotes(), {548, 20}, 0.22, 10));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(712, 17), 6, 6);
    p.drawEllipse(QPointF(728, 30), 4, 4);
    p.drawEllipse(QPointF(738, 14), 2.5, 2.5);
}

} // namespace

void paintToolbar(QPainter& p) {
    // Background, then ornament, then icons: each layer paints over the ones before.
    paintToolbarBackground(p, kToolbarWidth, kToolbarHeight);
    paintOrnament(p);
    const IconPainter icons[] = {iconAddFiles,   iconMakeAlbum, iconOpenAlbum, iconClear, iconExtractAll,
                                 iconExtractOne, iconSlideshow, iconSettings,  nullptr,   iconHelp};
    // Only zones 0–9 are visited; index 8 is null and skipped, and zones 10–14 get no icon.
    for (int zone = 0; zone < 10; ++zone) {
        if (icons[zone] == nullptr)
            continue;
        // The square of the highlight frame, on whole pixels.
        const qreal left = std::round(zone * kToolbarWidth / 15.0 + 7);
        // Icons translate and change pen and brush freely; save and restore keep each one from
        // shifting the next.
        p.save();
        p.translate(left, 5);
        icons[zone](p);
        p.restore();
    }
    // A small divider where the empty zone 8 parts settings from help.
    const qreal divider = std::round(8.5 * kToolbarWidth / 15.0) + 0.5;
    p.setPen(QPen(QColor(178, 64, 170, 150), 1));
    p.drawLine(QPointF(divider, 12), QPointF(divider, 38));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawLine(QPointF(divider + 1, 12), QPointF(divider + 1, 38));
}

void paintToolbarFiller(QPainter& p) {
    // The filler gets the same background at its own width, with no ornament, icons or divider.
    paintToolbarBackground(p, kFillerWidth, kToolbarHeight);
}

} // namespace ui_pictures
