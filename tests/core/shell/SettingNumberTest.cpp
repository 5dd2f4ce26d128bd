/*
 * Checks two parsers of setting text case by case: placeTwips gives a decimal number or nothing,
 * colourNumber a whole number or nothing, and both give nothing for non-finite, out-of-range,
 * empty or suffixed text.
 */
#include "core/shell/SettingNumber.h"

#include <QString>

#include <gtest/gtest.h>

using namespace lyalbum;

TEST(SettingNumber, OnlyFiniteNumbersWithinTheirKeysRange) {
    struct Case {
        const char16_t* text;
        std::optional<double> place;
        std::optional<qint64> colour;
    };
    // Both fields of a row are checked against the same text. 491505 is the largest place
    // accepted, and 16777215, the largest 24-bit value, the largest colour. The colour drops a
    // fraction (7680.5 gives 7680) and refuses negatives, while blanks around the text are trimmed
    // for both.
    const Case cases[] = {
        {u"1250", 1250, 1250},
        {u" 7680.5 ", 7680.5, 7680},
        {u"-90000", -90000, {}},
        {u"491505", 491505, 491505},
        {u"491506", {}, 491506},
        {u"16777215", {}, 16777215},
        {u"16777216", {}, {}},
        {u"0", 0, 0},
        {u"1e300", {}, {}},
        {u"-1e300", {}, {}},
        {u"nan", {}, {}},
        {u"inf", {}, {}},
        {u"-inf", {}, {}},
        {u"-99999999999999999999", {}, {}},
        {u"99999999999999999999", {}, {}},
        {u"", {}, {}},
        {u"12px", {}, {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(shell::placeTwips(text), c.place) << text.toStdString();
        EXPECT_EQ(shell::colourNumber(text), c.colour) << text.toStdString();
    }
}
