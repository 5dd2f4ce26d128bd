/*
 * Checks the LRC functions: how text becomes a list with one entry per time tag in time order, how
 * a tag's time is read, how file bytes are decoded or refused, and how a play position maps to a
 * line. Text enters through LrcList::fromText, and files or bytes through loadLrcFile, readLrcFile
 * and parseLrcBytes. findLrcLine, heardLine, nextLineTimeMs and lyricsClipboardText then query the
 * resulting list. Entries whose tag is no readable time stay in the list but are never chosen for
 * a position. Most tests loop over a table of cases and label each failure with its case.
 */
#include "core/lyrics/LrcList.h"

#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

using namespace lyalbum;
using lyrics::LrcList;

namespace {

// Parses UTF-8 text straight into entries, without going through a file.
QStringList entriesOf(const char* utf8) {
    return LrcList::fromText(QString::fromUtf8(utf8)).entries();
}

QByteArray encoded(QStringConverter::Encoding encoding, const QString& text) {
    // WriteBom puts the byte-order mark first, so these bytes test decoding by mark; slicing off
    // the first two bytes later gives unmarked UTF-16.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

} // namespace

TEST(LrcParse, LinesBecomeOneEntryPerTagInTimeOrder) {
    struct Case {
        const char* name;
        const char* text;
        QStringList entries;
    };
    // Lines with two tags give two entries with the same text. Metadata tags, lines that are only
    // a tag and blanks, and empty lines give nothing. [offset:500] leaves times unchanged.
    // "[1:05]" is no readable time, so it sorts by its text. A piece like "x]y" is still kept as
    // an entry.
    const Case cases[] = {
        {"two tags on a line",
         "[00:47.50]B\r\n[00:12.00][00:47.50]La la\r\n[00:30.00]A\r\n",
         {"[00:12.00]La la", "[00:30.00]A", "[00:47.50]B", "[00:47.50]La la"}},
        {"tag-only lines dropped, offset not applied",
         "[ti:Song]\n[ar:Singer]\n[offset:500]\n[00:01.00]   \n[00:02.00]\n\n[00:03.00]x\n",
         {"[00:03.00]x"}},
        {"text kept as written after the last tag", "[00:01.00] Hello  \n", {"[00:01.00] Hello  "}},
        {"LF, CR LF and CR endings",
         "[00:03.00]c\r[00:02.00]b\r\n[00:01.00]a\n",
         {"[00:01.00]a", "[00:02.00]b", "[00:03.00]c"}},
        {"a line without a tag", "just words\n[00:01.00]a", {"[00:01.00]a"}},
        {"three-digit fractions and whole seconds fall in time order",
         "[01:05.500]c\n[01:05]a\n[01:05.25]b\n",
         {"[01:05]a", "[01:05.25]b", "[01:05.500]c"}},
        {"unreadable tags sort by their text",
         "[1:05]late\n[00:10.00]early\n",
         {"[00:10.00]early", "[1:05]late"}},
        {"a piece that is no tag still gives an entry", "x]y\n", {"x]y"}},
    };
    // Each case's name is printed on failure, so one loop covers the whole table.
    for (const Case& c : cases)
        EXPECT_EQ(entriesOf(c.text), c.entries) << c.name;
}

TEST(LrcParse, TimesOfTheTagForms) {
    struct Case {
        const char* entry;
        std::optional<qint64> ms;
    };
    // Minutes and seconds must be two digits each. A two-digit fraction is hundredths and a
    // three-digit one is milliseconds, so [01:05.25] is 60000 + 5000 + 250 = 65250 and [01:05.253]
    // is 65253. [99:59.99] is 5940000 + 59000 + 990 = 5999990. One-digit or four-digit fractions,
    // three fields, and leading blanks give no time.
    const Case cases[] = {
        {"[01:05]Text", 65000},
        {"[01:05.25]Text", 65250},
        {"[01:05.253]Text", 65253},
        {"[99:59.99]x", 5999990},
        {"[00:00]x", 0},
        {"[1:05]x", std::nullopt},
        {"[01:05.2]x", std::nullopt},
        {"[01:05.2500]x", std::nullopt},
        {"[01:02:03]x", std::nullopt},
        {"[ti:Song]x", std::nullopt},
        {"[0a:05]x", std::nullopt},
        {"", std::nullopt},
        {" [00:01.00]x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lyrics::entryTimeMs(QString::fromUtf8(c.entry)), c.ms) << c.entry;
}

TEST(LrcParse, FilesAreDecodedByMarkElseUtf8ElseGb18030) {
    const QString lyric = QStringLiteral("[00:01.00]月亮代表我的心");
    const QStringList expected{lyric};
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The unmarked GBK bytes must reach the expected text through the GB18030 fallback; the marked
    // cases are decoded by their mark.
    const Case cases[] = {
        {"GBK", QByteArray("[00:01.00]\xD4\xC2\xC1\xC1\xB4\xFA\xB1\xED\xCE\xD2\xB5\xC4\xD0\xC4\r\n")},
        {"UTF-8", lyric.toUtf8()},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + lyric.toUtf8()},
        {"UTF-16 LE with mark", encoded(QStringConverter::Utf16LE, lyric)},
        {"UTF-16 BE with mark", encoded(QStringConverter::Utf16BE, lyric)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".lrc");
        test::writeAll(path, c.bytes);
        EXPECT_EQ(lyrics::loadLrcFile(path).entries(), expected) << c.name;
    }
    // Without a mark, UTF-16 is never guessed: the bytes are read as what they are.
    QByteArray unmarked = encoded(QStringConverter::Utf16LE, lyric).sliced(2);
    EXPECT_NE(lyrics::parseLrcBytes(unmarked).entries(), expected);
    // A mark with nothing after it decodes to an empty string.
    EXPECT_EQ(lyrics::decodeLrcBytes(QByteArray("\xFF\xFE")), QString());
}

TEST(LrcParse, UnreadableAndOversizedFilesGiveNothing) {
    QTemporaryDir dir;
    EXPECT_TRUE(lyrics::loadLrcFile(dir.filePath("missing.lrc")).isEmpty());
    // A folder passed as a file gives an empty list from loadLrcFile and an error from
    // readLrcFile.
    EXPECT_TRUE(lyrics::loadLrcFile(dir.path()).isEmpty()) << "a folder";
    EXPECT_FALSE(lyrics::readLrcFile(dir.path()));

    // Ten megabytes of valid lines: refused whole, not read into the list.
    QByteArray line("[00:01.00]la la la la la la la la la la la la la la\r\n");
    // Appends whole lines until the size reaches ten mebibytes, beyond kMaxLrcBytes, so the whole
    // file is refused rather than parsed up to the limit.
    QByteArray big;
    while (big.size() < 10 * 1024 * 1024)
        big += line;
    const QString bigPath = dir.filePath("big.lrc");
    test::writeAll(bigPath, big);
    EXPECT_TRUE(lyrics::loadLrcFile(bigPath).isEmpty());
    const Result<LrcList> refused = lyrics::readLrcFile(bigPath);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::InvalidInput);

    // Just under the limit still loads, every line of it.
    const qsizetype lines = lyrics::kMaxLrcBytes / line.size();
    const QString largePath = dir.filePath("large.lrc");
    test::writeAll(largePath, line.repeated(lines));
    EXPECT_EQ(lyrics::loadLrcFile(largePath).size(), lines);
}

TEST(LrcParse, OnlyTextIsLyrics) {
    const QString lyric = QStringLiteral("[00:01.00]月亮代表我的心\r\n[00:02.00]第二行\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool text;
    };
    // Empty bytes and a few tabs, escapes or bells inside lines still count as text. Unmarked
    // UTF-16 and a run of control characters with little else do not.
    const Case cases[] = {
        {"UTF-8", lyric.toUtf8(), true},
        {"GBK", QByteArray("[00:01.00]\xD4\xC2\xC1\xC1\r\n"), true},
        {"UTF-16 LE with mark", encoded(QStringConverter::Utf16LE, lyric), true},
        {"UTF-16 BE with mark", encoded(QStringConverter::Utf16BE, lyric), true},
        {"empty", QByteArray(), true},
        // A stray escape or bell inside a line is the line's: printed escaped, not refused.
        {"a few control characters", QByteArray("[00:01.00]a\tb\x1b[0m\r\n[00:02.00]ding\x07\r\n"), true},
        {"an mp3's head", QByteArray("ID3\x04\x00\x00\x00\x00\x01\x10TIT2", 14) + QByteArray(64, '\xFF'),
         false},
        {"a PNG", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), false},
        {"UTF-16 without mark", encoded(QStringConverter::Utf16LE, lyric).sliced(2), false},
        {"control characters without NUL",
         QByteArray("\x01\x02\x03\x04"
                    "abcdefgh\x05\x06\x07\x08"),
         false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(lyrics::isLyricsText(c.bytes), c.text) << c.name;
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        test::writeAll(path, c.bytes);
        const Result<LrcList> read = lyrics::readLrcFile(path);
        EXPECT_EQ(read.ok(), c.text) << c.name;
        if (!c.text) {
            // A refusal is recognised by the start of its message, not only by a failed result.
            EXPECT_TRUE(read.error().message.startsWith(QStringLiteral("不是文本文件"))) << c.name;
        }
    }
}

TEST(LrcFind, LineForAPosition) {
    const LrcList list = LrcList::fromText(u"[00:00.00]a\n[00:30.00]b\n[01:05]c\n");
    struct Case {
        qint64 ms;
        int line;
        std::optional<int> heard;
    };
    const Case cases[] = {{64999, 1, 1}, {65000, 2, 2}, {0, 0, 0}, {29999, 0, 0}, {999999, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(lyrics::findLrcLine(list, c.ms), c.line) << c.ms;
        EXPECT_EQ(lyrics::heardLine(list, c.ms), c.heard) << c.ms;
    }

    // Before the first tag: index 0 for the old lookup, no line heard yet.
    const LrcList later = LrcList::fromText(u"[00:05.00]a\n[00:10.00]b\n");
    // findLrcLine falls back to 0 before the first time, while heardLine gives nullopt until 5000
    // is reached.
    EXPECT_EQ(lyrics::findLrcLine(later, 4999), 0);
    EXPECT_EQ(lyrics::heardLine(later, 4999), std::nullopt);
    EXPECT_EQ(lyrics::heardLine(later, 5000), 0) << "the first sung line is heard at its time";

    EXPECT_EQ(lyrics::findLrcLine(LrcList(), 1000), 0);
    EXPECT_EQ(lyrics::heardLine(LrcList(), 1000), std::nullopt);
}

TEST(LrcFind, WhenTheHeardLineCanChangeNext) {
    const LrcList list = LrcList::fromText(u"[00:30.00]b\n[zz]junk\n[00:00.00]a\n[01:05]c\n");
    // [zz] has no time and is skipped. With sorted times 0, 30000 and 65000, the next change from
    // -1 is 0, and from 0 it is 30000, because a line's own time is not its next change. After
    // 65000 there is none.
    const std::pair<qint64, std::optional<qint64>> cases[] = {
        {-1, 0}, {0, 30000}, {29999, 30000}, {30000, 65000}, {65000, std::nullopt}};
    for (const auto& [ms, next] : cases)
        EXPECT_EQ(lyrics::nextLineTimeMs(list, ms), next) << ms;
    EXPECT_EQ(lyrics::nextLineTimeMs(LrcList(), 0), std::nullopt);
}

TEST(LrcFind, AnUnreadableTagNeverWins) {
    // Such entries stay in the list (and on the page), but no position marks them.
    struct Case {
        const char* name;
        const char16_t* text;
        qint64 ms;
        int line;
        std::optional<int> heard;
    };
    // A one-digit minute or full-width digits make the tag unreadable, so at 9000 the heard line
    // stays b at index 1. "[ ]x" sorts before "[00:10.00]a" because a space precedes '0', which
    // puts a at index 1.
    const Case cases[] = {
        {"a tag that is no time, sorted last", u"[00:01.00]a\n[00:02.00]b\n[zz]junk\n", 1500, 0, 0},
        {"a tag that is no time, later", u"[00:01.00]a\n[00:02.00]b\n[zz]junk\n", 2500, 1, 1},
        {"a tag that is no time, before the first", u"[00:01.00]a\n[00:02.00]b\n[zz]junk\n", 500, 0, {}},
        {"a one-digit minute", u"[00:01.00]a\n[00:02.00]b\n[0:05.00]c\n", 9000, 1, 1},
        {"full-width digits", u"[00:01.00]a\n[00:02.00]b\n[\uFF10\uFF10:\uFF10\uFF15]c\n", 1500, 0, 0},
        {"in the middle", u"[00:10.00]a\n[00:2x]b\n[00:30.00]c\n", 29999, 0, 0},
        {"in the middle, reached after", u"[00:10.00]a\n[00:2x]b\n[00:30.00]c\n", 30000, 2, 2},
        {"sorted first", u"[ ]x\n[00:10.00]a\n", 20000, 1, 1},
        {"no readable tag at all", u"[zz]junk\n[yy]more\n", 5000, 0, {}},
    };
    for (const Case& c : cases) {
        const LrcList list = LrcList::fromText(QStringView(c.text));
        EXPECT_EQ(lyrics::findLrcLine(list, c.ms), c.line) << c.name;
        EXPECT_EQ(lyrics::heardLine(list, c.ms), c.heard) << c.name;
    }
    const LrcList junk = LrcList::fromText(u"[00:01.00]a\n[zz]junk\n");
    // The junk entry keeps its full text and has no time, while the first entry's time is 1000.
    EXPECT_EQ(junk.entry(1), QStringLiteral("[zz]junk"));
    EXPECT_EQ(junk.timeMs(1), std::nullopt);
    EXPECT_EQ(junk.timeMs(0), 1000);
}

TEST(LrcParse, ALineWithManyTagsKeepsItsTextOnce) {
    // Within the size limit: one line of 5,000 tags and 50,000 characters, the same line again,
    // and many short lines. Its entries share one copy of the text.
    const QString longText(50000, u'x');
    QString tags;
    for (int i = 0; i < 5000; ++i)
        tags += QStringLiteral("[%1:%2.00]")
                    .arg(i / 60 % 100, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'));
    // Two identical long lines, each carrying all 5000 tags before 50000 x's.
    QString text = tags + longText + u'\n' + tags + longText + u'\n';
    const qsizetype shortLines = 100000;
    for (qsizetype i = 0; i < shortLines; ++i)
        text += QStringLiteral("[00:07]][a]y\n");
    const QByteArray bytes = text.toUtf8();
    ASSERT_LE(bytes.size(), lyrics::kMaxLrcBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.lrc");
    test::writeAll(path, bytes);

    const LrcList list = lyrics::loadLrcFile(path);
    ASSERT_EQ(list.size(), 2 * 5000 + 3 * shortLines);
    // If the long text were stored once per tag, the 10000 entries would hold 500 million
    // characters, far above the input's size.
    EXPECT_LE(list.storedCharacters(), text.size());
    std::set<const QChar*> longTexts;
    int longEntries = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list.text(i).size() == longText.size()) {
            ++longEntries;
            longTexts.insert(list.text(i).data());
        }
    }
    // Comparing data pointers shows that the 5000 entries of one line share one buffer.
    EXPECT_EQ(longTexts.size(), 2u) << "one text per line, not one per tag";
    EXPECT_EQ(longEntries, 2 * 5000);
    // Tag 0 is [00:00.00], the earliest time, so the first entry is a long line under it.
    EXPECT_EQ(list.entry(0), QStringLiteral("[00:00.00]") + longText);
    // Tags 0 to 7 s of both long lines, then the short lines' [00:07]: the last of them is heard.
    EXPECT_EQ(lyrics::heardLine(list, 7000), 2 * 8 + shortLines - 1);
}

TEST(LrcCopy, ClipboardTextWithAndWithoutTimes) {
    const LrcList list = LrcList::fromText(u"[00:02.00]B\n[00:01.00]A\n");
    // Each line is preceded by CR LF, so the text starts with one and ends without one. Lines come
    // in time order, A before B, with tags kept only when asked. An empty list gives an empty
    // string.
    EXPECT_EQ(lyrics::lyricsClipboardText(list, false), QStringLiteral("\r\nA\r\nB"));
    EXPECT_EQ(lyrics::lyricsClipboardText(list, true), QStringLiteral("\r\n[00:01.00]A\r\n[00:02.00]B"));
    EXPECT_EQ(lyrics::lyricsClipboardText(LrcList(), true), QString());
}
