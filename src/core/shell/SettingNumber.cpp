#include "SettingNumber.h"

#include <QString>

#include <cmath>

namespace lyalbum::shell {

std::optional<double> numberWithin(QStringView text, double lowest, double highest) {
    bool ok = false;
    const double value = text.trimmed().toString().toDouble(&ok);
    // toDouble takes "nan" and "inf"; the comparisons below would let neither through, but say so.
    if (!ok || !std::isfinite(value) || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<double> placeTwips(QStringView text) {
    return numberWithin(text, -kLargestPlaceTwips, kLargestPlaceTwips);
}

std::optional<qint64> colourNumber(QStringView text) {
    const std::optional<double> value = numberWithin(text, 0, kLargestColourValue);
    return value ? std::optional<qint64>(static_cast<qint64>(*value)) : std::nullopt;
}

} // namespace lyalbum::shell
