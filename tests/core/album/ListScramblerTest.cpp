/*
 * Checks the album's text codec and list scrambler. GBK bytes are split into one code per
 * character, scrambled with the list key and back, and written as a comma-separated number list
 * that must decode to the same bytes. Several cases pin exact stored bytes, so any change to the
 * scrambling or the numbering stops albums already saved from being read.
 */
#include "core/album/ListScrambler.h"
#include "core/album/AlbumFormat.h"
#include "core/album/GbkText.h"

#include <gtest/gtest.h>

using namespace lyalbum::album;

namespace {

// Converts test text to GBK bytes. Every string passed here has a GBK form, so value() is expected
// to hold a result.
QByteArray gbk(const char* utf8) {
    return toGbk(QString::fromUtf8(utf8)).value();
}

} // namespace

TEST(GbkText, CodesFollowTheDoubleByteRule) {
    const std::vector<int> codes = gbkCodes(gbk("a中€"));
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], 'a');
    // A two-byte character gives one code: its lead and trail bytes read as a 16-bit number and
    // moved below zero by 65536, so 0xD6D0 becomes -10544.
    EXPECT_EQ(codes[1], 0xD6D0 - 65536); // 中
    EXPECT_EQ(codes[2], 0x80);           // the euro sign is a single byte
    // bytesOfCode must invert gbkCodes at both ends of the single-byte range and for the two-byte
    // codes 0x8140 and 0xFEFE. The two values just past either end are refused.
    for (int code : {0, 127, 128, 255, 0x8140 - 65536, 0xFEFE - 65536, 0xD6D0 - 65536})
        EXPECT_EQ(gbkCodes(bytesOfCode(code).value()), std::vector<int>{code}) << code;
    EXPECT_FALSE(bytesOfCode(-32769).has_value());
    EXPECT_FALSE(bytesOfCode(65536).has_value());
    EXPECT_FALSE(toGbk(QString::fromUtf8("emoji 😀")).has_value());
    EXPECT_EQ(fromGbk(gbk("海边的照片.jpg")), QString::fromUtf8("海边的照片.jpg"));
}

TEST(ListScrambler, RoundTripsWhatTheProgramWrites) {
    const char* texts[] = {
        "",
        "RWLYXC11549 1024 0 2147483648 99999999999",
        "12",
        "0",
        "RWLYXC",
        " !#$%&'()*+,-./:;<=>?@[\\]^_`",
        "中文名字的照片",
        "海边 2012-10-30 €",
        "a中b文c字d",
    };
    for (const char* utf8 : texts) {
        const QByteArray plain = gbk(utf8);
        // Each text must come back byte for byte, including empty input, mixed single and two-byte
        // characters, and the marker followed by large numbers.
        EXPECT_EQ(unscramble(scramble(plain, kListKey), kListKey), plain) << utf8;
    }
}

TEST(ListScrambler, ScrambledLinesStayPrintableAscii) {
    // Whatever the position, the characters of the first lines (marker, digits, blank) must stay
    // single printable bytes: never a GBK lead byte, a CR or an LF.
    const QByteArray alphabet = QByteArray(kMemberMarker) + "0123456789 ";
    for (char c : alphabet) {
        // Twelve copies of one character cover every position class twice, because the classes
        // repeat every six characters.
        const QByteArray scrambled = scramble(QByteArray(12, c), kListKey);
        ASSERT_EQ(scrambled.size(), 12);
        for (char s : scrambled)
            EXPECT_TRUE(s >= 33 && s <= 126) << c << " became " << int(s);
    }
}

TEST(ListScrambler, PositionClassesRepeatEverySixCharacters) {
    const QByteArray scrambled = scramble("AAAAAAA", kListKey);
    ASSERT_EQ(scrambled.size(), 7);
    // Positions six apart scramble alike, while neighbouring positions differ.
    EXPECT_EQ(scrambled[0], scrambled[6]);
    EXPECT_NE(scrambled[0], scrambled[1]);
    EXPECT_EQ(scramble("12", kListKey).size(), 2); // a number is scrambled as its digits
}

TEST(ListScrambler, StoredFormIsStable) {
    // Albums already made must stay readable: these bytes may never change.
    EXPECT_EQ(keyNumber(kListKey), 20);
    // The listed numbers differ from the plain codes: '1' is 49 as a byte but is stored as 107. So
    // these bytes also pin the transform that encodeNumberList applies.
    EXPECT_EQ(scramble("RWLYXC11549 10", kListKey), QByteArray("jkjqm\\IESLN9ID"));
    EXPECT_EQ(encodeNumberList(gbk("1`中`")), QByteArray("107,58,-10614,58"));
}

TEST(NumberList, EncodesOneNumberPerCharacter) {
    EXPECT_EQ(encodeNumberList(""), QByteArray());
    // One number per character means n-1 commas for n characters. A single two-byte character
    // gives one negative number and no comma.
    EXPECT_EQ(encodeNumberList("abc").count(','), 2);
    const QByteArray chinese = encodeNumberList(gbk("中"));
    EXPECT_TRUE(chinese.startsWith('-'));
    EXPECT_FALSE(chinese.contains(','));
    for (const char* utf8 : {"", "1`海边.jpg`夏天的海", "€~", "2`a`b`c", "名字，带“标点”。"}) {
        const QByteArray plain = gbk(utf8);
        EXPECT_EQ(decodeNumberList(encodeNumberList(plain)), plain) << utf8;
    }
}

TEST(NumberList, RefusesPiecesThatAreNotWholeNumbers) {
    for (const char* bad : {"1,,2", "a", "1.5", "+3", "1,", ",1", " 1", "1 ", "99999999999999999999999"})
        EXPECT_FALSE(decodeNumberList(bad).has_value()) << bad;
    // A number outside every character's range is skipped, and the rest of the list still decodes.
    EXPECT_EQ(decodeNumberList("-70000,59"), QByteArray("a")); // a code without a character is dropped
}
