#pragma once
// Shapes shared by the generators: the notes motif, soft light spots and the program icon.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

namespace shapes {

// A rectangle with rounded corners as a path (to fill, stroke or clip to).
inline QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A pair of beamed eighth notes in a 100 x 100 box, base line near y = 88.
inline QPainterPath beamedNotes() {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto addHead = [&path](QPointF centre) {
        QPainterPath head;
        head.addEllipse(QPointF(0, 0), 15, 10.5);
        path.addPath(QTransform().translate(centre.x(), centre.y()).rotate(-24).map(head));
    };
    addHead({24, 80});
    addHead({74, 70});
    path.addRect(QRectF(31.5, 24, 7, 56));
    path.addRect(QRectF(81.5, 12, 7, 58));
    QPolygonF beam;
    beam << QPointF(31.5, 24) << QPointF(88.5, 10) << QPointF(88.5, 27) << QPointF(31.5, 41);
    path.addPolygon(beam);
    path.closeSubpath();
    return path.simplified();
}

inline QPainterPath placed(const QPainterPath& path, QPointF topLeft, qreal scale, qreal angle = 0) {
    QTransform t;
    t.translate(topLeft.x(), topLeft.y());
    t.rotate(angle);
    t.scale(scale, scale);
    return t.map(path);
}

inline void softCircle(QPainter& p, QPointF centre, qreal radius, QColor colour) {
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    QColor edge = colour;
    edge.setAlpha(0);
    g.setColorAt(1, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

inline QLinearGradient tileGradient(QRectF square) {
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, QColor(255, 104, 224));
    fill.setColorAt(0.5, QColor(214, 66, 226));
    fill.setColorAt(1, QColor(124, 50, 196));
    return fill;
}

// The 16-pixel icon is laid out on the pixel grid by hand: scaled down from the
// large drawing its lines fall between pixels and blur.
inline QImage drawTinyIcon() {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(tileGradient(square));
    p.drawRoundedRect(square, 3.5, 3.5);

    QPainterPath card;
    card.addRect(QRectF(1, 3, 10, 8));
    QPainterPath land;
    land.moveTo(2, 10);
    land.lineTo(4.5, 7);
    land.lineTo(6, 8.5);
    land.lineTo(8, 5.5);
    land.lineTo(10, 8.5);
    land.lineTo(10, 10);
    land.closeSubpath();
    QPainterPath sun;
    sun.addRect(QRectF(2, 4, 2, 2));

    QPainterPath note;
    note.setFillRule(Qt::WindingFill);
    note.addEllipse(QPointF(11, 12.5), 2, 1.5);
    note.addRect(QRectF(12, 4, 1, 8.5));
    note.addRect(QRectF(13, 5, 1, 1));
    note.addRect(QRectF(14, 6, 1, 2));
    note = note.simplified();
    QPainterPath gap;
    gap.addRect(QRectF(8.5, 4, 7, 12));
    gap = gap.intersected(note.united(QPainterPath(note).translated(-1, 0)).united(note.translated(0, -1)));

    card = card.subtracted(land).subtracted(sun).subtracted(gap);
    p.setBrush(Qt::white);
    p.drawPath(card);
    p.drawPath(note);
    p.end();
    return img;
}

// Drawn on a 256-unit square, so every size from 24 pixels up stays crisp.
inline QImage drawIcon(int size) {
    if (size < 24) {
        return drawTinyIcon();
    }
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    const qreal margin = size >= 48 ? 10 : 4;
    const QRectF square(margin, margin, 256 - 2 * margin, 256 - 2 * margin);
    QPainterPath tile;
    tile.addRoundedRect(square, 54, 54);

    p.setPen(Qt::NoPen);
    p.setBrush(tileGradient(square));
    p.drawPath(tile);

    if (size >= 32) {
        p.save();
        p.setClipPath(tile);
        QLinearGradient gloss(0, square.top(), 0, 140);
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(gloss);
        p.drawEllipse(QRectF(-40, -150, 336, 290));
        p.restore();
    }

    // A white photo card with a landscape cut out of it, and the notes in front.
    QPainterPath card;
    card.addRoundedRect(QRectF(38, 52, 156, 122), 14, 14);
    QPainterPath land;
    land.moveTo(58, 154);
    land.lineTo(96, 104);
    land.lineTo(120, 134);
    land.lineTo(144, 100);
    land.lineTo(174, 142);
    land.lineTo(174, 154);
    land.closeSubpath();
    QPainterPath sun;
    sun.addEllipse(QPointF(78, 86), 12, 12);
    card = card.subtracted(land).subtracted(sun);

    const QPainterPath notes = placed(beamedNotes(), {130, 110}, 1.0);
    QPainterPathStroker knockout;
    knockout.setWidth(18);
    knockout.setJoinStyle(Qt::RoundJoin);
    card = card.subtracted(knockout.createStroke(notes).united(notes));

    p.setBrush(Qt::white);
    p.drawPath(card);
    p.drawPath(notes);
    p.end();
    return img;
}

} // namespace shapes
