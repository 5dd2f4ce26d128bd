#include "core/common/VbNumber.h"

#include <gtest/gtest.h>

using namespace lyalbum;

TEST(VbNumber, RoundsHalvesToEven) {
    const struct {
        double in;
        qint64 out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(VbNumber, ParsesOnlyDecimalNumbers) {
    EXPECT_EQ(parseWholeNumber(u"11549"), 11549);
    EXPECT_EQ(parseWholeNumber(u" 42 "), 42);
    EXPECT_EQ(parseWholeNumber(u"-7"), -7);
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
