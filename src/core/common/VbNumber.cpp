#include "VbNumber.h"

#include <cmath>
#include <limits>

namespace lyalbum {

qint64 roundHalfEven(double value) {
    // A double past qint64 would convert to anything at all: such values stop at its ends.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value); // default rounding mode: to nearest, ties to even
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (rounded < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

std::optional<qint64> parseWholeNumber(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (trimmed[0] == u'+' || trimmed[0] == u'-')
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toString().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return roundHalfEven(value);
}

std::optional<qint64> intDivide(qint64 dividend, qint64 divisor) {
    if (divisor == 0 || (dividend == std::numeric_limits<qint64>::min() && divisor == -1))
        return std::nullopt;
    return dividend / divisor; // C++ division already truncates toward zero
}

} // namespace lyalbum
