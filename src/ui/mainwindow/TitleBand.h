#pragma once
// The title band prtForm draws across the top of the main window: a gradient from magenta to
// pale pink about 400 twips high, the small icon at its left and the title beside it.

#include <QFont>
#include <QImage>
#include <QString>

namespace lyalbum::ui {

// Height of the band in pixels: lines are drawn at y = 2 × i twips for even i below 200.
int titleBandHeight();

// The band for a window widthPixels wide. font is the window's font (its size is set to 13 here);
// icon is PicIcon's picture, whose white is transparent. The image carries devicePixelRatio.
QImage drawTitleBand(int widthPixels, const QString& title, const QFont& font, const QImage& icon,
                     qreal devicePixelRatio = 1.0);

} // namespace lyalbum::ui
