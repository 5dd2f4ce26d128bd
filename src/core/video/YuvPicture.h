#pragma once
// A picture in the video's own form: 8-bit Y'CbCr 4:2:0, limited range, BT.709. Still photos are
// turned into one once and then blended and reused as they are; only the encoder converts.

#include <QSize>

#include <cstdint>
#include <vector>

namespace lyalbum::video {

struct YuvPicture {
    QSize size;                        // even in both directions
    std::vector<std::uint8_t> y, u, v; // u and v at half the size each way

    YuvPicture() = default;
    explicit YuvPicture(QSize s);
    bool isNull() const { return y.empty(); }
    int chromaWidth() const { return size.width() / 2; }
    int chromaHeight() const { return size.height() / 2; }
};

// A band of the picture with its coverage: drawn lyrics laid over a frame.
struct YuvOverlay {
    int top = 0;                           // even
    YuvPicture picture;                    // the band at the frame's width, its colour where it covers
    std::vector<std::uint8_t> alpha;       // full size, 0 … 255
    std::vector<std::uint8_t> chromaAlpha; // half size each way
};

// out = a·(1 − t) + b·t, t in [0, 1]; all three of one size (out may be a or b).
void blend(const YuvPicture& a, const YuvPicture& b, double t, YuvPicture& out);
// The picture faded towards one colour (given as Y'CbCr) by t.
void fadeTowards(YuvPicture& picture, std::uint8_t y, std::uint8_t u, std::uint8_t v, double t);
// Lays the overlay over the picture.
void layOver(YuvPicture& picture, const YuvOverlay& overlay);

} // namespace lyalbum::video
