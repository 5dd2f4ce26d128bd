// Draws the program's pictures: the album cover, the panel background and the
// program icon (as lyalbum.ico and as the desktop's PNGs in desktop/icons/). Run with
// the resources folder as the only argument, e.g.
//   QT_QPA_PLATFORM=offscreen ./draw_resources /path/to/resources
// The pictures are drawn by code so they can be changed and redrawn at any time.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QString>
#include <QTransform>

#include "shapes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

namespace {

using shapes::beamedNotes;
using shapes::drawIcon;
using shapes::placed;
using shapes::softCircle;

// Drawn twice on the cover: first as a light copy 1.2 pixels lower, then in dark purple on top of
// it.
const QString kTitle = QStringLiteral("岚影音乐电子相册");
// The family is only asked for by name. QFont falls back to another family when this one is not
// installed, which changes how the title and subtitle look.
const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");

// The disc is translucent white and its ring is 1.2 pixels wide; fillAlpha and ringAlpha are 0–255
// alphas. The painter keeps this pen and brush afterwards, so callers set their own before drawing
// anything else.
void bokeh(QPainter& p, QPointF centre, qreal radius, int fillAlpha, int ringAlpha) {
    p.setBrush(QColor(255, 255, 255, fillAlpha));
    p.setPen(QPen(QColor(255, 255, 255, ringAlpha), 1.2));
    p.drawEllipse(centre, radius, radius);
}

// ---- cover -----------------------------------------------------------------

// A small landscape photo in a white frame, centred on the origin.
void drawFramedPhoto(QPainter& p) {
    // The frame is 8 wider than the photo on each side. The photo ends at y 32 against the frame's
    // 52, which leaves a deeper lower border, as on a print.
    const QRectF frame(-68, -52, 136, 104);
    const QRectF photo(-60, -44, 120, 76);

    p.setPen(Qt::NoPen);
    // The shadow is four rounded rects offset by (2, 3), each grown by i, all at alpha 14. Where
    // they overlap, up to four layers stack, so the shadow is darkest near the frame and fades at
    // its edge.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(110, 40, 130, 14));
        p.drawRoundedRect(frame.translated(2, 3).adjusted(-i, -i, i, i), 6 + i, 6 + i);
    }
    p.setBrush(QColor(255, 253, 255));
    p.drawRoundedRect(frame, 5, 5);

    // The clip keeps the hills and the sun's glow inside the photo rect. save/restore stops the
    // clip from leaking to the caller.
    p.save();
    p.setClipRect(photo);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor(205, 178, 245));
    sky.setColorAt(1, QColor(255, 206, 230));
    p.fillRect(photo, sky);
    // The sun is a soft glow of radius 20 and a solid disc of radius 8.5, both at the same point
    // near the top right of the photo.
    softCircle(p, {30, -22}, 20, QColor(255, 250, 235, 200));
    p.setBrush(QColor(255, 248, 226));
    p.drawEllipse(QPointF(30, -22), 8.5, 8.5);

    // Both hills span x −60 to 60 and close along the photo's bottom edge at y 32.
    QPainterPath back;
    back.moveTo(-60, 14);
    back.cubicTo(-40, -6, -30, -14, -14, -2);
    back.cubicTo(0, 8, 10, -10, 28, -4);
    back.cubicTo(42, 0, 52, 6, 60, 4);
    back.lineTo(60, 32);
    back.lineTo(-60, 32);
    back.closeSubpath();
    p.setBrush(QColor(232, 150, 214));
    p.drawPath(back);

    // The front hill sits lower (it starts at y 22) and is drawn after the back hill, so it covers
    // the back hill's foot.
    QPainterPath front;
    front.moveTo(-60, 22);
    front.cubicTo(-36, 8, -18, 10, 2, 18);
    front.cubicTo(22, 26, 40, 12, 60, 16);
    front.lineTo(60, 32);
    front.lineTo(-60, 32);
    front.closeSubpath();
    // The gradient runs over the front hill's height, y 10 to 32: lighter at the crest, darker at
    // the base.
    QLinearGradient hill(0, 10, 0, 32);
    hill.setColorAt(0, QColor(176, 98, 206));
    hill.setColorAt(1, QColor(140, 70, 180));
    p.setBrush(hill);
    p.drawPath(front);
    p.restore();
}

QImage drawCover() {
    // RGB32 has no alpha, so the cover is opaque, as JPEG needs.
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, 320, 240);
    bg.setColorAt(0, QColor(255, 224, 241));
    bg.setColorAt(0.5, QColor(246, 196, 234));
    bg.setColorAt(1, QColor(204, 168, 240));
    p.fillRect(img.rect(), bg);
    softCircle(p, {60, 30}, 170, QColor(255, 255, 255, 140));
    softCircle(p, {300, 220}, 120, QColor(190, 120, 230, 60));

    bokeh(p, {282, 34}, 16, 40, 70);
    bokeh(p, {250, 18}, 7, 50, 80);
    bokeh(p, {28, 150}, 10, 40, 70);
    bokeh(p, {304, 132}, 6, 50, 80);

    // Translating before rotating turns the photo about its own centre: drawn around the origin,
    // it lands centred at (122, 96), tilted 7° counter-clockwise on screen.
    p.save();
    p.translate(122, 96);
    p.rotate(-7);
    drawFramedPhoto(p);
    p.restore();

    const QPainterPath notes = placed(beamedNotes(), {204, 56}, 0.78, 6);
    // The halo strokes the notes' outline 7 wide with round joins and unites it with the notes.
    // Filled half-white under them, it leaves a rim of about 3.5 pixels.
    QPainterPathStroker halo;
    halo.setWidth(7);
    halo.setJoinStyle(Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawPath(halo.createStroke(notes).united(notes));
    // The gradient runs diagonally from the notes' placement point towards the lower right.
    QLinearGradient noteFill(204, 56, 282, 140);
    noteFill.setColorAt(0, QColor(255, 70, 220));
    noteFill.setColorAt(1, QColor(150, 60, 200));
    p.setBrush(noteFill);
    p.drawPath(notes);

    QFont title(kFontFamily);
    title.setPixelSize(27);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(title);
    const QRectF titleBox(0, 168, 320, 40);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(titleBox.translated(0, 1.2), Qt::AlignCenter, kTitle);
    p.setPen(QColor(92, 28, 112));
    p.drawText(titleBox, Qt::AlignCenter, kTitle);

    QFont small(kFontFamily);
    small.setPixelSize(12);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(small);
    p.setPen(QColor(122, 58, 146));
    p.drawText(QRectF(0, 204, 320, 22), Qt::AlignCenter, QStringLiteral("照片 · 音乐 · 歌词"));
    // The painter is ended so the image is no longer being painted on when it is returned.
    p.end();
    return img;
}

// ---- background ------------------------------------------------------------

// Wide soft gradients band visibly in 8 bits, so the background is painted with
// 16 bits per channel and brought down with a little random dither (fixed seed,
// so every run gives the same file).
QImage ditheredTo8Bit(const QImage& deep) {
    QImage out(deep.size(), QImage::Format_RGB32);
    // The seed is fixed, so every run draws the same noise and produces the same file.
    std::minstd_rand noise(20121030);
    std::uniform_real_distribution<double> offset(0.0, 1.0);
    // Dividing by 257 maps 0..65535 onto exactly 0..255. Adding a uniform 0..1 and truncating
    // rounds up with a chance equal to the fraction. For example, 33000 gives 128.40 and becomes
    // 129 about 40% of the time, while 32896 is always 128.
    const auto channel = [&](quint16 v) { return std::clamp(int(v / 257.0 + offset(noise)), 0, 255); };
    for (int y = 0; y < deep.height(); ++y) {
        // Reading rows as QRgba64 is correct only for the 64-bit format drawBackground paints in.
        const auto* in = reinterpret_cast<const QRgba64*>(deep.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < deep.width(); ++x) {
            const int r = channel(in[x].red());
            const int g = channel(in[x].green());
            const int b = channel(in[x].blue());
            row[x] = qRgb(r, g, b);
        }
    }
    return out;
}

QImage drawBackground() {
    // At 16 bits per channel, the gradients are smooth before they are dithered down.
    QImage img(800, 600, QImage::Format_RGBX64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, 800, 600);
    bg.setColorAt(0, QColor(255, 245, 251));
    bg.setColorAt(0.6, QColor(251, 238, 250));
    bg.setColorAt(1, QColor(241, 232, 253));
    p.fillRect(img.rect(), bg);

    // These are large, faint glows. The white one near the centre lightens the area behind the
    // window's content.
    softCircle(p, {690, 110}, 280, QColor(249, 122, 201, 34));
    softCircle(p, {110, 520}, 320, QColor(186, 146, 240, 36));
    softCircle(p, {380, 260}, 260, QColor(255, 255, 255, 120));

    // Two gentle ribbons along the bottom.
    const auto ribbon = [&p](qreal y, qreal lift, QColor from, QColor to) {
        QPainterPath band;
        band.moveTo(0, y);
        // The curve bows up near x 220 and down near x 480, then ends 0.6·lift above its start.
        // For y 478 and lift 60, it ends at y 442.
        band.cubicTo(220, y - lift, 480, y + lift, 800, y - lift * 0.6);
        band.lineTo(800, 600);
        band.lineTo(0, 600);
        band.closeSubpath();
        QLinearGradient g(0, 0, 800, 0);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(band);
        // The crest repeats the band's top curve without a fill, drawing a thin white line along
        // the edge.
        QPainterPath crest;
        crest.moveTo(0, y);
        crest.cubicTo(220, y - lift, 480, y + lift, 800, y - lift * 0.6);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(crest);
    };
    ribbon(478, 60, QColor(220, 180, 245, 40), QColor(249, 122, 201, 34));
    // The second ribbon lies lower with a smaller lift. It is drawn over the first, so the two
    // overlap as layers.
    ribbon(522, 44, QColor(249, 150, 214, 34), QColor(200, 160, 245, 40));

    // Each entry is x, y, radius.
    const std::array<std::array<qreal, 3>, 9> dots{{
        {{86, 90, 26}},
        {{150, 48, 11}},
        {{40, 200, 8}},
        {{610, 60, 14}},
        {{740, 200, 22}},
        {{700, 300, 9}},
        {{520, 120, 7}},
        {{250, 400, 12}},
        {{760, 420, 16}},
    }};
    for (const auto& d : dots) {
        bokeh(p, {d[0], d[1]}, d[2], 70, 110);
    }

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 120, 210, 26));
    p.drawPath(placed(beamedNotes(), {640, 330}, 0.9, 10));
    p.setBrush(QColor(170, 120, 230, 22));
    p.drawPath(placed(beamedNotes(), {60, 280}, 0.6, -8));
    p.end();
    // The 64-bit image is returned already converted to 8-bit RGB32 for the JPEG writer.
    return ditheredTo8Bit(img);
}

// ---- icon file -------------------------------------------------------------

void putU16(QByteArray& out, quint16 v) {
    // Writes the low byte first (little-endian), as the ICO and DIB formats store numbers.
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, quint32 v) {
    // Writes the low half first, so the whole 32-bit value is little-endian.
    putU16(out, quint16(v & 0xffff));
    putU16(out, quint16(v >> 16));
}

// A 32-bit DIB entry (colour rows then the AND mask, both bottom-up), the form
// every Windows version reads for the small sizes.
QByteArray dibEntry(const QImage& icon) {
    // In non-premultiplied ARGB32, qRed and the other getters give straight colour, which is how
    // these entries store it.
    const QImage img = icon.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    // Each mask row holds 1 bit per pixel, padded to 4 bytes. Width 24 gives 4 bytes; width 48
    // gives 8.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    // This is the 40-byte header. The height is doubled because it counts the colour rows and the
    // mask rows together. Planes are 1, bit depth 32, compression 0, followed by the data size and
    // four zero fields.
    putU32(out, 40);
    putU32(out, quint32(w));
    putU32(out, quint32(2 * h));
    putU16(out, 1);
    putU16(out, 32);
    putU32(out, 0);
    // For example, 16×16 gives 1024 colour bytes plus 64 mask bytes, 1088 in all.
    putU32(out, quint32(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i) {
        putU32(out, 0);
    }
    // Rows are written bottom-up, each pixel in B, G, R, A order.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QByteArray bits(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            // Fully transparent pixels set their mask bit, most significant bit first. For
            // example, x 9 sets 0x40 in byte 1.
            if (qAlpha(row[x]) == 0) {
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(bits);
    }
    return out;
}

QByteArray pngEntry(const QImage& icon) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    icon.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return out;
}

bool writeIco(const QString& path, const QList<int>& sizes) {
    QList<QByteArray> entries;
    for (int size : sizes) {
        const QImage icon = drawIcon(size);
        // Sizes of 64 and up are stored as PNG, smaller ones as DIB.
        entries.append(size >= 64 ? pngEntry(icon) : dibEntry(icon));
    }
    QByteArray out;
    // The header is reserved 0, type 1 (icon), then the image count.
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, quint16(sizes.size()));
    // The first image's data starts after the 6-byte header and 16 bytes per directory entry: with
    // six sizes, that is 102.
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        // A byte cannot hold 256, so 256 is written as 0, which the format reads as 256.
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0));
        out.append(char(0));
        putU16(out, 1);
        putU16(out, 32);
        putU32(out, quint32(entries[i].size()));
        putU32(out, offset);
        // Offsets accumulate in the same order as the entries are appended below, so each
        // directory entry points at its own data.
        offset += quint32(entries[i].size());
    }
    for (const QByteArray& entry : entries) {
        out.append(entry);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// Reads the icon back the way the program will, so a broken file is caught here.
bool checkIco(const QString& path, const QList<int>& sizes) {
    QImageReader reader(path, "ico");
    QList<int> found;
    // Each image is read before asking for the next one. The widths are collected in file order
    // and must equal sizes exactly, both in order and in count.
    do {
        const QImage img = reader.read();
        if (img.isNull()) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(reader.errorString()));
            return false;
        }
        found.append(img.width());
    } while (reader.jumpToNextImage());
    if (found != sizes) {
        std::fprintf(stderr, "%s holds %lld images, expected %lld\n", qPrintable(path),
                     static_cast<long long>(found.size()), static_cast<long long>(sizes.size()));
        return false;
    }
    return true;
}

// The icon as the desktop's icon theme wants it: one PNG per size (folder/<size>.png).
bool writePngIcons(const QString& folder, const QList<int>& sizes) {
    // mkpath also creates the missing parent folders, and succeeds if the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return false;
    }
    for (int size : sizes) {
        const QString path = QDir(folder).filePath(QString::number(size) + QStringLiteral(".png"));
        QFile file(path);
        const QByteArray png = pngEntry(drawIcon(size));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool saveJpeg(const QImage& img, const QString& path, int quality) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The QGuiApplication is made before anything is drawn, since painting text needs its fonts.
    // The offscreen platform lets it run without a display.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_resources <resources folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "no such folder: %s\n", argv[1]);
        return 2;
    }

    // The ICO holds six sizes; the desktop PNGs add 128.
    const QList<int> iconSizes{16, 24, 32, 48, 64, 256};
    const QString icoPath = dir.filePath(QStringLiteral("lyalbum.ico"));
    // The && chain stops at the first failure, leaving later files unwritten. checkIco runs only
    // after writeIco has succeeded.
    const bool ok =
        saveJpeg(drawCover(), dir.filePath(QStringLiteral("cover.jpg")), 80) &&
        saveJpeg(drawBackground(), dir.filePath(QStringLiteral("background.jpg")), 85) &&
        writeIco(icoPath, iconSizes) && checkIco(icoPath, iconSizes) &&
        writePngIcons(dir.filePath(QStringLiteral("desktop/icons")), {16, 24, 32, 48, 64, 128, 256});
    return ok ? 0 : 1;
}
