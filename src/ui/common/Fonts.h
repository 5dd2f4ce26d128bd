#pragma once
// The program names its fonts as Chinese Windows does ("黑体", "楷体_GB2312"); these map them to
// the free fonts that play the same roles here (fonts-wqy-microhei, fonts-arphic-ukai).

#include <QFont>
#include <QString>

namespace lyalbum::ui {

inline const QString kHeiti = QStringLiteral("黑体");
inline const QString kKaiti = QStringLiteral("楷体_GB2312");

// Call once after the application object exists and before any window is made.
void installFontSubstitutions();

// "黑体" at a point size (the main window uses 7.5).
QFont heitiFont(qreal pointSize);
// "黑体" at a size in pixels, for words that belong to a picture and keep its size.
QFont heitiPixelFont(int pixels, bool bold = false);

// The windows are laid out for text at 96 dots per inch of their logical pixels. A desktop that
// makes text larger by a font DPI while the screen scale stays 1 (Qt's scaling switched off)
// would cut every caption in them; their point sizes are then taken smaller by this factor so
// the text keeps the size the layout gives it. 1 everywhere else (a font DPI that Qt turns into
// a screen scale enlarges the whole window instead).
qreal designTextScale();
void setDesignPointSize(QFont& font, qreal pointSize);

// The application's default font at the size the layouts were made for. Call once after the
// application object exists and before any window is made.
void keepDefaultFontToTheLayouts();

} // namespace lyalbum::ui
