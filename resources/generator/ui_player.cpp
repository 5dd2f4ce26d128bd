// The player panel PicMp3, 177 × 81: the two faces PicM1 (stopped or paused: a play triangle on
// the big button) and PicM2 (playing: pause bars). Everything else is the same on both. The
// places match the labels laid over it (src/ui/player/PlayerPanel.cpp).

#include "ui_pictures.h"

#include "shapes.h"
#include "ui_palette.h"

namespace ui_pictures {

namespace {

// A sunken groove a thumb slides along.
void groove(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(150, 60, 160), 1));
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, QColor(196, 96, 196));
    g.setColorAt(1, QColor(255, 222, 252));
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// A round glossy button with a glyph.
void roundButton(QPainter& p, const QRectF& r, const QPainterPath& glyph, bool big) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 20, 110, 60));
    p.drawEllipse(r.translated(0, 1));
    QRadialGradient face(r.center() - QPointF(0, r.height() / 4), r.width() * 0.75);
    face.setColorAt(0, big ? QColor(255, 150, 240) : QColor(255, 236, 252));
    face.setColorAt(1, big ? QColor(214, 48, 190) : QColor(240, 170, 232));
    p.setBrush(face);
    p.setPen(QPen(kInk, 1));
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    QLinearGradient gloss(0, r.top(), 0, r.center().y());
    gloss.setColorAt(0, QColor(255, 255, 255, 170));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(r.left() + r.width() * 0.18, r.top() + 1.5, r.width() * 0.64, r.height() * 0.45));
    p.setBrush(big ? QColor(255, 255, 255) : kInk);
    p.setPen(big ? QPen(kInk, 0.8) : Qt::NoPen);
    p.drawPath(glyph);
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

} // namespace

void paintPlayerFace(QPainter& p, bool playing) {
    const QRectF all(0, 0, 177, 81);
    // Body: the toolbar's pink, rounded, outlined.
    QLinearGradient body(0, 0, 0, all.height());
    body.setColorAt(0.0, QColor(255, 226, 250));
    body.setColorAt(0.45, QColor(252, 188, 238));
    body.setColorAt(1.0, QColor(240, 150, 222));
    p.setPen(QPen(QColor(176, 96, 190), 1));
    p.setBrush(body);
    p.drawPath(shapes::rounded(all.adjusted(0.5, 0.5, -0.5, -0.5), 6));
    QLinearGradient gloss(0, 0, 0, 20);
    gloss.setColorAt(0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawPath(shapes::rounded(QRectF(2, 1.5, all.width() - 4, 18), 5));

    // The time screen behind lblJD and lblJD2.
    QLinearGradient screen(0, 3, 0, 17);
    screen.setColorAt(0, QColor(92, 28, 112));
    screen.setColorAt(1, QColor(140, 54, 150));
    p.setBrush(screen);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawRoundedRect(QRectF(5.5, 3.5, 67, 14), 3, 3);

    // The mode words (random, single-track loop, one-key playlist) and the player's name are
    // printed by the panel at the screen's own pixels: a word scaled with the picture to 1.25
    // or 1.5 smears. The marks of lbl_RNDmp3 and SP_mp3 are drawn by the labels themselves.
    p.setPen(QPen(QColor(176, 96, 190), 1));
    p.setBrush(QColor(255, 240, 252));
    p.drawRoundedRect(QRectF(127.5, 3.5, 21, 12), 3, 3);
    // Two small switch frames for the lyrics labels lblCmd(5) and lblCmd(6).
    for (const qreal x : {152.5, 164.5}) {
        p.setPen(QPen(QColor(176, 96, 190), 1));
        p.setBrush(QColor(255, 240, 252));
        p.drawRoundedRect(QRectF(x, 3.5, 10, 12), 2, 2);
    }

    // Progress groove: the thumb's middle travels 13.5 … 139.5 at y 22 … 28.
    groove(p, QRectF(11.5, 23.5, 132, 4));
    // Volume groove and the loudness wedge under it: the thumb's middle travels 136 … 158.
    groove(p, QRectF(134.5, 49.5, 26, 3));
    QPainterPath wedge = triangle({136, 64}, {160, 64}, {160, 57});
    p.setPen(Qt::NoPen);
    QLinearGradient loud(136, 0, 160, 0);
    loud.setColorAt(0, QColor(250, 190, 240));
    loud.setColorAt(1, kAccent);
    p.setBrush(loud);
    p.drawPath(wedge);

    // Transport: previous, play/pause (lblCmd(0), 25 × 25 at 40, 40), stop, next, open a list.
    QPainterPath previous;
    previous.addRect(QRectF(17, 50, 2, 8));
    previous.addPath(triangle({27, 50}, {27, 58}, {20, 54}));
    roundButton(p, QRectF(13, 45, 18, 18), previous, false);
    QPainterPath playGlyph;
    if (playing) {
        playGlyph.addRoundedRect(QRectF(47.5, 46.5, 3.5, 12), 1, 1);
        playGlyph.addRoundedRect(QRectF(54, 46.5, 3.5, 12), 1, 1);
    } else {
        playGlyph = triangle({48.5, 45.5}, {48.5, 59.5}, {60, 52.5});
    }
    roundButton(p, QRectF(40, 40, 25, 25), playGlyph, true);
    QPainterPath stop;
    stop.addRoundedRect(QRectF(75, 50, 8, 8), 1, 1);
    roundButton(p, QRectF(70, 45, 18, 18), stop, false);
    QPainterPath next;
    next.addPath(triangle({96, 50}, {96, 58}, {103, 54}));
    next.addRect(QRectF(104, 50, 2, 8));
    roundButton(p, QRectF(92, 45, 18, 18), next, false);
    // Open a playlist: a folder with a note on it.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(255, 214, 120));
    QPainterPath folder;
    folder.moveTo(115.5, 50.5);
    folder.lineTo(120.5, 50.5);
    folder.lineTo(122, 52);
    folder.lineTo(129.5, 52);
    folder.lineTo(129.5, 61.5);
    folder.lineTo(115.5, 61.5);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(shapes::placed(shapes::beamedNotes(), {118, 53}, 0.075));

    // The foot of the panel: a quiet line and the note before the player's name; the lyrics
    // labels go right.
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.drawLine(QPointF(8, 67.5), QPointF(169, 67.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 60, 190, 150));
    p.drawPath(shapes::placed(shapes::beamedNotes(), {9, 69.5}, 0.09));
}

} // namespace ui_pictures
