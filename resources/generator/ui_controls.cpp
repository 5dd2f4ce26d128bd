// The small pictures around the main window's panels: window buttons, grip, layout and reorder
// buttons, the kind icons of the thumbnails, the tip bubble and the title band's icon.

#include "ui_pictures.h"

#include "shapes.h"
#include "ui_palette.h"

namespace ui_pictures {

namespace {

// A sheet of paper with a folded top-right corner, in a 48 × 48 icon.
void paintSheet(QPainter& p) {
    const qreal l = 8.5, t = 3.5, r = 39.5, b = 44.5, fold = 10;
    QPainterPath sheet;
    sheet.moveTo(l + 2, t);
    sheet.lineTo(r - fold, t);
    sheet.lineTo(r, t + fold);
    sheet.lineTo(r, b - 2);
    sheet.quadTo(r, b, r - 2, b);
    sheet.lineTo(l + 2, b);
    sheet.quadTo(l, b, l, b - 2);
    sheet.lineTo(l, t + 2);
    sheet.quadTo(l, t, l + 2, t);
    sheet.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 40, 130, 45));
    p.drawPath(sheet.translated(1, 1.5));
    QLinearGradient paper(0, t, 0, b);
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(252, 236, 252));
    p.setBrush(paper);
    p.setPen(QPen(QColor(176, 96, 190), 1));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r - fold, t);
    corner.lineTo(r - fold, t + fold - 2);
    corner.quadTo(r - fold, t + fold, r - fold + 2, t + fold);
    corner.lineTo(r, t + fold);
    corner.closeSubpath();
    p.setBrush(QColor(246, 204, 244));
    p.drawPath(corner);
}

// The coloured band across the bottom of a sheet; the program prints the file kind's short name
// in it at the screen's own pixels.
void paintSheetBand(QPainter& p, const QColor& from, const QColor& to) {
    const QRectF band(4.5, 29.5, 31, 11);
    QLinearGradient g(0, band.top(), 0, band.bottom());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(g);
    p.drawRoundedRect(band, 2, 2);
}

void paintTextLines(QPainter& p, const QColor& colour, qreal top, int count) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal lengths[] = {18, 22, 14, 20, 16};
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(14, top + 4.5 * i), QPointF(14 + lengths[i % 5], top + 4.5 * i));
}

// A small diagram of a window: frame, and dividers where the layout puts its panels.
void paintLayoutDiagram(QPainter& p, char letter, const QColor& line, const QColor& panel) {
    const QRectF frame(6.5, 3.5, 15, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    switch (letter) {
    case 'A':
        p.drawRect(QRectF(7, 4, 4, 9));   // list
        p.drawRect(QRectF(11, 4, 10, 3)); // thumbnail strip
        break;
    case 'B':
        p.drawRect(QRectF(7, 4, 5, 9));
        break;
    case 'C':
        p.drawRect(QRectF(7, 4, 14, 3));
        break;
    default:
        break;
    }
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    switch (letter) {
    case 'A':
        p.drawLine(QPointF(11.5, 4), QPointF(11.5, 13));
        p.drawLine(QPointF(12, 7.5), QPointF(21, 7.5));
        break;
    case 'B':
        p.drawLine(QPointF(12.5, 4), QPointF(12.5, 13));
        break;
    case 'C':
        p.drawLine(QPointF(7, 7.5), QPointF(21, 7.5));
        break;
    default:
        // The whole window is picture: a tiny hill says so.
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        p.drawPolygon(QPolygonF{{8, 13}, {12, 8}, {15, 11}, {17, 9}, {21, 13}});
        break;
    }
}

} // namespace

void paintWindowButtons(QPainter& p) {
    const QRectF pill(0.5, 0.5, 58, 18);
    QLinearGradient g(0, 0, 0, 19);
    g.setColorAt(0, QColor(255, 248, 254));
    g.setColorAt(1, QColor(246, 204, 242));
    p.setPen(QPen(QColor(150, 40, 160), 1));
    p.setBrush(g);
    p.drawRoundedRect(pill, 5, 5);
    // Dividers where the three zones meet (a third and two thirds of the width).
    p.setPen(QPen(QColor(214, 150, 220), 1));
    p.drawLine(QPointF(19.5, 4), QPointF(19.5, 15));
    p.drawLine(QPointF(39.5, 4), QPointF(39.5, 15));

    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6, 13), QPointF(14, 13)); // minimise
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(25.5, 5.5, 8, 8)); // window state
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(25.5, 6), QPointF(33.5, 6));
    p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(45.5, 5.5), QPointF(52.5, 12.5)); // exit
    p.drawLine(QPointF(52.5, 5.5), QPointF(45.5, 12.5));
}

void paintResizeGrip(QPainter& p) {
    p.fillRect(QRectF(0, 0, 12, 18), kListPink);
    // Six raised dots in a triangle towards the corner.
    const QPointF dots[] = {{9, 15}, {5, 15}, {1, 15}, {9, 11}, {5, 11}, {9, 7}};
    for (const QPointF& d : dots) {
        p.fillRect(QRectF(d.x() + 1, d.y() + 1, 2, 2), QColor(255, 255, 255));
        p.fillRect(QRectF(d.x(), d.y(), 2, 2), QColor(150, 50, 170));
    }
}

void paintLayoutButton(QPainter& p, char letter, bool selected) {
    paintButtonFace(p, QRectF(0, 0, 28, 17), selected);
    if (selected)
        paintLayoutDiagram(p, letter, QColor(255, 255, 255), QColor(255, 255, 255, 110));
    else
        paintLayoutDiagram(p, letter, QColor(140, 50, 170), QColor(214, 120, 220, 110));
}

void paintMoveButton(QPainter& p, int which) {
    paintButtonFace(p, QRectF(0, 0, 45, 18), false);
    const bool up = which < 2;
    const bool toEnd = which == 0 || which == 3;
    p.save();
    if (!up) {
        p.translate(0, 18);
        p.scale(1, -1);
    }
    // Drawn pointing up; the two downward buttons are the mirror image.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // On whole pixels, so the arrows stay sharp at 1×.
    const qreal top = toEnd ? 6 : 4;
    p.drawPolygon(QPolygonF{{22.5, top - 0.5}, {29, top + 6}, {16, top + 6}});
    p.drawRect(QRectF(21, top + 6, 3, 4));
    if (toEnd)
        p.drawRect(QRectF(16, 3, 13, 2));
    p.restore();
}

void paintMusicIcon(QPainter& p) {
    paintSheet(p);
    QLinearGradient fill(14, 10, 34, 28);
    fill.setColorAt(0, QColor(255, 80, 226));
    fill.setColorAt(1, QColor(150, 56, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shapes::placed(shapes::beamedNotes(), {13.5, 9}, 0.21));
    // The band is left empty: the program prints the song's format in it ("MP3", "FLAC" …).
    paintSheetBand(p, QColor(255, 96, 222), QColor(214, 40, 190));
}

void paintLyricsIcon(QPainter& p) {
    paintSheet(p);
    paintTextLines(p, QColor(200, 140, 214), 11, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(shapes::placed(shapes::beamedNotes(), {27, 18}, 0.09));
    paintSheetBand(p, QColor(176, 96, 230), QColor(120, 48, 186));
}

void paintOtherFileIcon(QPainter& p) {
    paintSheet(p);
    paintTextLines(p, QColor(214, 170, 224), 11, 4);
    paintSheetBand(p, QColor(214, 170, 226), QColor(170, 120, 196));
}

void paintTipBubble(QPainter& p) {
    const QRectF body(0.5, 0.5, 150, 62);
    QLinearGradient g(0, 0, 0, 63);
    g.setColorAt(0, QColor(255, 252, 255));
    g.setColorAt(1, QColor(255, 226, 248));
    p.setPen(QPen(QColor(214, 66, 200), 1));
    p.setBrush(g);
    p.drawRoundedRect(body, 8, 8);
    // A band behind the title line.
    p.save();
    p.setClipPath(shapes::rounded(body.adjusted(1, 1, -1, -1), 7));
    QLinearGradient band(0, 0, 0, 20);
    band.setColorAt(0, QColor(255, 206, 244));
    band.setColorAt(1, QColor(255, 226, 248, 0));
    p.fillRect(QRectF(0, 0, 151, 20), band);
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 220), 1));
    p.drawLine(QPointF(8, 1.5), QPointF(143, 1.5));
    // A fine rule under the title line.
    p.setPen(QPen(QColor(240, 184, 236), 1));
    p.drawLine(QPointF(8, 20.5), QPointF(143, 20.5));
}

void paintTitleIcon(QPainter& p, int scale) {
    // The program icon at 16 pixels, by hand at 1× and from the large drawing at 2×.
    if (scale == 1) {
        p.drawImage(QPointF(1, 2), shapes::drawIcon(16));
    } else {
        QImage big = shapes::drawIcon(32);
        big.setDevicePixelRatio(2);
        p.drawImage(QPointF(1, 2), big);
    }
}

} // namespace ui_pictures
