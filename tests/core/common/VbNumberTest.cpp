/*
 * Checks the numeric helpers. Rounding sends halves to the even neighbour, doubles out of range
 * saturate at the ends of qint64, trimmed decimal text parses into a 64-bit whole number, and
 * integer division truncates and reports a zero divisor.
 */
#include "core/common/VbNumber.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lyalbum;

TEST(VbNumber, RoundsHalvesToEven) {
    const struct {
        double in;
        qint64 out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}};
    // Only exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.5001 goes
    // up to 3.
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;

    // Values no qint64 holds (a corrupt setting, a number of 400 digits) stop at its ends.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        qint64 out;
    } extremes[] = {{1e300, most},
                    {-1e300, least},
                    {inf, most},
                    {-inf, least},
                    {9.3e18, most},
                    {-9223372036854775808.0, least},
                    {std::numeric_limits<double>::quiet_NaN(), 0}};
    // 9.3e18 just exceeds the qint64 maximum of about 9.22e18, so it saturates. -2^63 is exactly
    // representable and maps to the minimum itself. NaN gives 0.
    for (const auto& c : extremes)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(VbNumber, ParsesOnlyDecimalNumbers) {
    EXPECT_EQ(parseWholeNumber(u"11549"), 11549);
    EXPECT_EQ(parseWholeNumber(u" 42 "), 42);
    EXPECT_EQ(parseWholeNumber(u"-7"), -7);
    // A fraction is rounded by the same half-even rule: 12.5 gives 12 and 13.5 gives 14.
    EXPECT_EQ(parseWholeNumber(u"12.5"), 12);
    EXPECT_EQ(parseWholeNumber(u"13.5"), 14);
    EXPECT_EQ(parseWholeNumber(u"99999999999"), 99999999999LL); // past 32 bits
    for (const char16_t* bad : {u"", u" ", u"-", u"1e3", u"0x10", u"12a", u"1 2", u"1.2.3", u"."})
        EXPECT_FALSE(parseWholeNumber(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(VbNumber, IntegerDivisionTruncatesTowardZero) {
    EXPECT_EQ(intDivide(7, 2), 3);
    EXPECT_EQ(intDivide(-7, 2), -3);
    EXPECT_EQ(intDivide(7, -2), -3);
    EXPECT_FALSE(intDivide(1, 0).has_value());
}
