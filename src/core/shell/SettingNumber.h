#pragma once
// Numbers read from the settings file. The file is text anyone can edit: a value that is not a
// finite number within what its key can mean counts as missing, so nothing downstream converts
// 1e300 or nan to a pixel or a colour.

#include <QStringView>

#include <optional>

namespace lyalbum::shell {

// The desktop lyrics' place in twips: X11's largest coordinate, 32767 pixels, either way.
inline constexpr double kLargestPlaceTwips = 32767.0 * 15;
// A colour as a decimal RGB number: 0 (black) to 16777215 (white).
inline constexpr double kLargestColourValue = 16777215;

// The number the text holds (blanks around it allowed) when it is finite and within
// [lowest, highest]; nothing for anything else.
std::optional<double> numberWithin(QStringView text, double lowest, double highest);

// A place of the desktop lyrics window (歌词窗口 Center, Top).
std::optional<double> placeTwips(QStringView text);
// A colour (歌词窗口 Color1, Color2), its fraction dropped.
std::optional<qint64> colourNumber(QStringView text);

} // namespace lyalbum::shell
