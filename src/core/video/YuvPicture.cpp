/*
 * Pixel arithmetic on planar Y'CbCr pictures whose two chroma planes are half the width and half
 * the height of the luma plane. It covers a cross-fade between two pictures, a fade of one picture
 * towards a flat colour, and laying a lyrics band over the bottom of a picture. Fades use weights
 * in 1/256ths from weightOf, so a t of 1 gives exactly the second picture or the target colour.
 */
#include "YuvPicture.h"

#include <algorithm>
#include <cmath>

namespace lyalbum::video {
namespace {

// a and b are read up to out's size, so all three planes must share that size. At t 0.5 (weight
// 128), values 200 and 100 give 150.
void blendPlane(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, unsigned weight,
                std::vector<std::uint8_t>& out) {
    // Fixed point in 1/256ths: a fade step is far coarser than the rounding.
    const unsigned keep = 256 - weight;
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * weight + 128) >> 8);
}

void fadePlane(std::vector<std::uint8_t>& plane, std::uint8_t towards, unsigned weight) {
    const unsigned keep = 256 - weight;
    const unsigned target = towards * weight + 128;
    for (std::uint8_t& p : plane)
        p = static_cast<std::uint8_t>((p * keep + target) >> 8);
}

// t is clamped to 0..1 and mapped to 0..256, not 255, so a weight of 256 leaves nothing of the
// first value.
unsigned weightOf(double t) {
    return static_cast<unsigned>(std::lround(std::clamp(t, 0.0, 1.0) * 256));
}

void layPlane(std::uint8_t* plane, int stride, int top, const std::vector<std::uint8_t>& colour,
              const std::vector<std::uint8_t>& alpha, int width, int height) {
    for (int row = 0; row < height; ++row) {
        std::uint8_t* out = plane + static_cast<std::size_t>(top + row) * stride;
        const std::uint8_t* c = colour.data() + static_cast<std::size_t>(row) * width;
        const std::uint8_t* a = alpha.data() + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x) {
            if (a[x] == 0)
                continue;
            // Alpha runs 0..255 and is divided by 255 with rounding, so full alpha writes the
            // band's colour exactly.
            out[x] = static_cast<std::uint8_t>((out[x] * (255u - a[x]) + c[x] * a[x] + 127) / 255);
        }
    }
}

} // namespace

// A 1920×1080 picture holds 2073600 luma samples and 518400 samples in each chroma plane.
YuvPicture::YuvPicture(QSize s)
    : size(s), y(static_cast<std::size_t>(s.width()) * s.height()),
      u(static_cast<std::size_t>(s.width() / 2) * (s.height() / 2)), v(u.size()) {}

void blend(const YuvPicture& a, const YuvPicture& b, double t, YuvPicture& out) {
    const unsigned weight = weightOf(t);
    blendPlane(a.y, b.y, weight, out.y);
    blendPlane(a.u, b.u, weight, out.u);
    blendPlane(a.v, b.v, weight, out.v);
}

void fadeTowards(YuvPicture& picture, std::uint8_t y, std::uint8_t u, std::uint8_t v, double t) {
    const unsigned weight = weightOf(t);
    fadePlane(picture.y, y, weight);
    fadePlane(picture.u, u, weight);
    fadePlane(picture.v, v, weight);
}

void layOver(YuvPicture& picture, const YuvOverlay& overlay) {
    const YuvPicture& band = overlay.picture;
    const int width = picture.size.width();
    // Band rows below the frame's bottom are dropped. A band of another width, or one starting at
    // or below the bottom, leaves the picture as it is.
    const int rows = std::min(band.size.height(), picture.size.height() - overlay.top);
    if (band.size.width() != width || rows <= 0)
        return;
    layPlane(picture.y.data(), width, overlay.top, band.y, overlay.alpha, width, rows);
    const int cw = picture.chromaWidth();
    // Chroma rows start at top/2 and count rows/2, which assumes an even top, as lyricsBand gives.
    layPlane(picture.u.data(), cw, overlay.top / 2, band.u, overlay.chromaAlpha, cw, rows / 2);
    layPlane(picture.v.data(), cw, overlay.top / 2, band.v, overlay.chromaAlpha, cw, rows / 2);
}

} // namespace lyalbum::video
