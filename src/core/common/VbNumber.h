#pragma once
// The number rules the program's stored texts follow: text to number rounds half to even,
// and integer division truncates toward zero.

#include <QString>

#include <optional>

namespace lyalbum {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Beyond qint64 it gives qint64's nearest end, and 0 for nan.
qint64 roundHalfEven(double value);

// Reads a decimal number (optional sign, digits, optional fraction; blanks around it allowed)
// and rounds it half to even. Empty or anything else gives nothing.
std::optional<qint64> parseWholeNumber(QStringView text);

// Integer division truncating toward zero; a zero divisor gives nothing.
std::optional<qint64> intDivide(qint64 dividend, qint64 divisor);

} // namespace lyalbum
