#pragma once
// Colours and small drawing helpers shared by the main window's pictures.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

namespace ui_pictures {

inline const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");

inline const QColor kInk(92, 28, 112);        // dark purple: outlines, text
inline const QColor kPurple(150, 60, 190);    // secondary lines
inline const QColor kMagenta(255, 50, 253);   // the loud accent, used sparingly
inline const QColor kPink(249, 122, 201);     // the toolbar's body
inline const QColor kListPink(255, 180, 255); // list and note box background
inline const QColor kAccent(226, 40, 170);    // badges and arrows: magenta, a little deeper
inline const QColor kPaper(255, 250, 254);    // white with a hint of pink

// The toolbar's body, top to bottom: light where the title band ends, deeper pink below.
inline QLinearGradient toolbarGradient(qreal height) {
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0.0, QColor(255, 214, 248));
    g.setColorAt(0.48, QColor(250, 160, 224));
    g.setColorAt(0.52, QColor(246, 140, 214));
    g.setColorAt(1.0, QColor(232, 112, 204));
    return g;
}

// The toolbar's background over a width: gradient, a gloss on the upper half and a crisp edge
// line at top and bottom. Plain along x, so any part of it tiles with any other.
inline void paintToolbarBackground(QPainter& p, qreal width, qreal height) {
    p.fillRect(QRectF(0, 0, width, height), toolbarGradient(height));
    QLinearGradient gloss(0, 0, 0, height / 2);
    gloss.setColorAt(0, QColor(255, 255, 255, 120));
    gloss.setColorAt(1, QColor(255, 255, 255, 30));
    p.fillRect(QRectF(0, 1, width, height / 2 - 1), gloss);
    p.fillRect(QRectF(0, 0, width, 1), QColor(255, 255, 255, 200));
    p.fillRect(QRectF(0, height - 1, width, 1), QColor(178, 64, 170));
}

// A soft button face: rounded, light pink, outlined; for the small buttons under the list.
inline void paintButtonFace(QPainter& p, const QRectF& r, bool pressedLook) {
    QLinearGradient g(0, r.top(), 0, r.bottom());
    if (pressedLook) {
        g.setColorAt(0, QColor(255, 120, 232));
        g.setColorAt(1, QColor(200, 60, 214));
    } else {
        g.setColorAt(0, QColor(255, 236, 252));
        g.setColorAt(1, QColor(248, 188, 238));
    }
    p.setPen(QPen(pressedLook ? QColor(120, 40, 150) : QColor(196, 110, 200), 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Inner highlight along the top edge.
    p.setPen(QPen(QColor(255, 255, 255, pressedLook ? 90 : 200), 1));
    p.drawLine(QPointF(r.left() + 3, r.top() + 1.5), QPointF(r.right() - 3, r.top() + 1.5));
}

// A white glyph with a dark outline and a soft shadow below it, so it reads on the pink toolbar.
inline void paintGlyph(QPainter& p, const QPainterPath& path, const QBrush& fill = QColor(255, 255, 255)) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 20, 110, 70));
    p.drawPath(path.translated(0, 1.5));
    p.setBrush(fill);
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

inline QFont pixelFont(qreal pixels, bool bold = false) {
    QFont f(kFontFamily);
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}

} // namespace ui_pictures
