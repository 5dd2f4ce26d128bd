/*
 * Turns decoded photos and lyrics lines into the Y'CbCr pictures the encoder takes. A FramePhoto
 * without pan and zoom places its photo once on the ground frame and converts it once. With pan
 * and zoom it keeps a copy kMostZoom times its fitted size, and each call to at redraws and
 * converts a frame. fittedRect sizes both paths, and decodeSize tells the caller how large to
 * decode a photo before building its FramePhoto. lyricsBand draws a line into a transparent band
 * with an even height and an even top, which lyricsOverlay hands to overlayOf.
 */
#include "VideoFrames.h"

#include "VideoEncoder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lyalbum::video {
namespace {

// The desktop window's points become a share of the frame's height: a line that reads on a phone.
constexpr double kPointsToFrameHeight = 1.0 / 300;

// An opaque frame of the dark ground colour; the fitted photo is drawn over it, so the bars beside
// or above and below it stay kGround.
QImage groundFrame(QSize frame) {
    QImage image(frame, QImage::Format_RGB32);
    image.fill(kGround);
    return image;
}

} // namespace

// The smaller of the two ratios keeps the whole picture inside: a 4000×3000 photo in a 1920×1080
// frame takes 0.36, giving 1440×1080 at x 240, y 0. An empty size on either side gives an empty
// rect.
QRect fittedRect(QSize picture, QSize frame) {
    if (picture.isEmpty() || frame.isEmpty())
        return {};
    const double scale =
        std::min(double(frame.width()) / picture.width(), double(frame.height()) / picture.height());
    // Rounding could give 0 for a very thin picture or overshoot the frame by one, so each side is
    // held between 1 and the frame's side.
    const int w = std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, frame.width());
    const int h = std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, frame.height());
    return QRect((frame.width() - w) / 2, (frame.height() - h) / 2, w, h);
}

QSize FramePhoto::decodeSize(QSize fullSize, QSize frame, bool panZoom) {
    const QSize fitted = fittedRect(fullSize, frame).size();
    if (!panZoom)
        return fitted;
    // With pan and zoom the photo is decoded larger so that zooming in does not upscale it;
    // rounding up, 1440×1080 becomes 1556×1167.
    return QSize(static_cast<int>(std::ceil(fitted.width() * kMostZoom)),
                 static_cast<int>(std::ceil(fitted.height() * kMostZoom)));
}

FramePhoto::FramePhoto(const QImage& decoded, QSize frame, bool panZoom, int number)
    : frame_(frame), number_(number) {
    const QRect place = fittedRect(decoded.size(), frame);
    if (panZoom) {
        const QSize larger = decodeSize(decoded.size(), frame, true);
        // When the caller decoded at exactly decodeSize no rescale is done; no picture is made
        // here, so isStill is false and at builds every frame.
        moving_ = decoded.size() == larger
                      ? decoded.convertToFormat(QImage::Format_RGB32)
                      : decoded.scaled(larger, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
        return;
    }
    // Scaled once here; every frame of its span reuses the picture.
    QImage image = groundFrame(frame);
    {
        QPainter painter(&image);
        if (decoded.size() == place.size())
            painter.drawImage(place.topLeft(), decoded);
        else
            painter.drawImage(place.topLeft(),
                              decoded.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    picture_ = yuvOf(image);
}

// The reference is to picture_, which the next call overwrites when panning and zooming, so the
// caller must use or copy it before asking again.
const YuvPicture& FramePhoto::at(double along) {
    if (isStill())
        return picture_;
    // Even photos come closer, odd ones step back, drifting sideways the other way each time.
    const double t = std::clamp(along, 0.0, 1.0);
    const double zoom = number_ % 2 == 0 ? 1 + (kMostZoom - 1) * t : kMostZoom - (kMostZoom - 1) * t;
    // moving_ is kMostZoom times the fitted size, so fitting it again recovers the fitted rect,
    // which is what zoom 1 fills.
    const QRectF fitted = fittedRect(moving_.size(), frame_);
    // Across the span the drift runs from -0.02 to +0.02 of the fitted width: for a 1440 pixel
    // wide fit, about 29 pixels either side of centre.
    const double drift = (number_ % 2 == 0 ? 1 : -1) * (t - 0.5) * (kMostZoom - 1) * fitted.width() * 0.5;
    const QSizeF size = fitted.size() * zoom;
    const QRectF place(fitted.center().x() - size.width() / 2 + drift,
                       fitted.center().y() - size.height() / 2, size.width(), size.height());
    QImage image = groundFrame(frame_);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, moving_);
    }
    picture_ = yuvOf(image);
    return picture_;
}

QImage lyricsBand(const QString& text, const LyricsLook& look, QSize frameSize, int* top) {
    QFont font;
    font.setFamilies(look.fontFamilies);
    // At 18 points in a 1080 high frame this is 18 × 1080 / 300 = 64.8, so 65 pixels; it never
    // goes below 8.
    const double pixels = std::max(8.0, look.pointSize * frameSize.height() * kPointsToFrameHeight);
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    // A line wider than the frame is drawn smaller, down to half its size, then cut with "…".
    const double room = frameSize.width() * 0.94;
    QString shown = text.simplified();
    {
        const double width = QFontMetricsF(font).horizontalAdvance(shown);
        if (width > room)
            font.setPixelSize(
                std::max(static_cast<int>(pixels / 2), static_cast<int>(pixels * room / width)));
        shown = QFontMetricsF(font).elidedText(shown, Qt::ElideRight, room);
    }
    const QFontMetricsF metrics(font);
    // The band is 1.3 line heights, rounded up to an even count, and top is made even below,
    // because the chroma planes are laid at top/2 for rows/2 rows.
    const int bandHeight = (static_cast<int>(std::ceil(metrics.height() * 1.3)) + 1) & ~1;
    // The band sits 4% of the frame height above the bottom: 43 pixels at 1080.
    const int margin = static_cast<int>(frameSize.height() * 0.04);
    *top = std::max(0, (frameSize.height() - bandHeight - margin)) & ~1;

    QImage band(frameSize.width(), bandHeight, QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    // The line is centred in the band both ways; its baseline is its top plus the ascent.
    const double lineTop = (bandHeight - metrics.height()) / 2;
    const double x = (frameSize.width() - metrics.horizontalAdvance(shown)) / 2;
    QPainterPath path;
    path.addText(QPointF(x, lineTop + metrics.ascent()), font, shown);
    QPainter painter(&band);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark edge keeps the letters readable on a light photo.
    painter.strokePath(path, QPen(QColor(0, 0, 0, 170), std::max(1.5, font.pixelSize() / 9.0), Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
    // The split lies halfway down the line's height: letters take the upper colour above it and
    // the lower colour beneath, and each fill covers the inner half of the dark stroke.
    const double middle = lineTop + metrics.height() / 2;
    painter.setClipRect(QRectF(0, 0, frameSize.width(), middle));
    painter.fillPath(path, look.upper);
    painter.setClipRect(QRectF(0, middle, frameSize.width(), bandHeight - middle));
    painter.fillPath(path, look.lower);
    return band;
}

YuvOverlay lyricsOverlay(const QString& text, const LyricsLook& look, QSize frameSize) {
    int top = 0;
    const QImage band = lyricsBand(text, look, frameSize, &top);
    return overlayOf(band, top);
}

} // namespace lyalbum::video
