#pragma once
// Positions kept in twips where the window arithmetic is written in twips: 15 twips make one
// pixel at 96 dpi. Qt's logical pixels already follow the screen's scale factor, so one logical
// pixel is always 15 twips here.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

namespace lyalbum::ui {

inline constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, rounded to the nearest pixel (halves to even).
inline int twipsToPixels(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}
inline double pixelsToTwips(int pixels) {
    return double(pixels) * kTwipsPerPixel;
}
inline QRect twipsRect(double left, double top, double width, double height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace lyalbum::ui
