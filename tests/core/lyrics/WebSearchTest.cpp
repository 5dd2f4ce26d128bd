/*
 * Checks the helpers that send a song's title to a lyrics search web page. They percent-encode
 * text as UTF-8, take the title out of a tooltip between 《 and 》, and build the search address on
 * the default site or on one that is given.
 */
#include "core/lyrics/WebSearch.h"

#include "support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lyalbum;

// Letters, digits and the empty string pass unchanged. A blank and every sign among &=/?#%+ become
// %XX, with upper-case hex, of their UTF-8 bytes. So 歌 gives three escapes and the emoji gives
// four.
TEST(WebSearch, EncodeForUrl) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"歌", "%E6%AD%8C"},
        {"é", "%C3%A9"},
        {"Abc 09", "Abc%2009"},
        {"a&b=c/d?e#f%g+h", "a%26b%3Dc%2Fd%3Fe%23f%25g%2Bh"},
        {"😀", "%F0%9F%98%80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lyrics::encodeForUrl(QString::fromUtf8(c.text)), QString::fromUtf8(c.encoded)) << c.text;
}

TEST(WebSearch, TheSearchTextComesFromTheTooltip) {
    EXPECT_EQ(lyrics::searchTextOfTooltip(u"在网上找《月亮代表我的心》歌词"),
              QStringLiteral("月亮代表我的心"));
    // The text runs from the first 《 to the last 》, so a 》 inside it is kept.
    EXPECT_EQ(lyrics::searchTextOfTooltip(u"在网上找《a》b》歌词"), QStringLiteral("a》b"));
    // A tooltip without the brackets gives nothing. So does a bare 《x》 without the surrounding
    // tooltip words, so those words are required too.
    EXPECT_EQ(lyrics::searchTextOfTooltip(u"在网络上寻找歌词"), std::nullopt);
    EXPECT_EQ(lyrics::searchTextOfTooltip(u"《x》"), std::nullopt);
}

TEST(WebSearch, AddressOnTheChosenSite) {
    const QUrl url = lyrics::searchAddress(u"", u"月亮代表我的心");
    ASSERT_TRUE(url.isValid());
    const QString text = url.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(text.startsWith(QLatin1String(lyrics::kDefaultSearchSite) + "/?keyword="))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("&field=lyrics"));
    // The keyword is the text between "keyword=" and the next '&'.
    const QString keyword = text.section("keyword=", 1).section('&', 0, 0);
    // The title has seven CJK characters of three UTF-8 bytes each, so the regex expects exactly
    // 21 upper-case escapes.
    EXPECT_TRUE(QRegularExpression("^(%[0-9A-F]{2}){21}$").match(keyword).hasMatch())
        << keyword.toStdString();

    // The trailing slash of the given site is not doubled, and the blank becomes %20.
    EXPECT_EQ(lyrics::searchAddress(u"https://lyrics.example/", u"a b").toString(QUrl::FullyEncoded),
              QStringLiteral("https://lyrics.example/?keyword=a%20b&field=lyrics"));
}
