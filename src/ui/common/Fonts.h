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

} // namespace lyalbum::ui
