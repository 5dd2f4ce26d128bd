#include "core/shell/CommandLine.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace lyalbum::shell;
using namespace Qt::StringLiterals;

namespace {

TEST(CommandLine, TokenizerTakesOnePathAndTheRest) {
    const struct {
        QString text;
        QString path;
        QString rest;
    } cases[] = {
        {uR"("C:\My Albums\旅行 2012.alb" D:\歌\b.mp3)"_s, uR"(C:\My Albums\旅行 2012.alb)"_s,
         uR"(D:\歌\b.mp3)"_s},
        {uR"(C:\a.alb D:\b c.mp3)"_s, uR"(C:\a.alb)"_s, uR"(D:\b c.mp3)"_s},
        {uR"(C:\a.alb)"_s, uR"(C:\a.alb)"_s, QString()},
        {uR"("C:\a.alb")"_s, uR"(C:\a.alb)"_s, QString()},
        {uR"("")"_s, QString(), QString()},
        // The character after the closing quote is skipped whatever it is.
        {uR"("a"b c)"_s, u"a"_s, u" c"_s},
        // Blanks are searched from the second character on, and only one is skipped.
        {u" a b"_s, u" a"_s, u"b"_s},
        {u"a  b"_s, u"a"_s, u" b"_s},
        // A quote that is never closed takes the rest, so the caller's loop ends.
        {uR"("C:\a b.mp3)"_s, uR"(C:\a b.mp3)"_s, QString()},
        {u"\""_s, QString(), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        const NextPath next = takeNextPath(c.text);
        EXPECT_EQ(next.path, c.path) << c.text.toStdString();
        EXPECT_EQ(next.rest, c.rest) << c.text.toStdString();
    }
}

TEST(CommandLine, SplitsTheWayItIsFollowedAtStartUp) {
    const struct {
        QString text;
        QStringList paths;
        int albumCount;
    } cases[] = {
        {QString(), {}, 0},
        {u"0"_s, {}, 0},
        // One colon: the whole text is one path, blanks included, with or without quotes.
        {uR"("C:\My Albums\旅行 2012.alb")"_s, {uR"(C:\My Albums\旅行 2012.alb)"_s}, 1},
        {uR"(C:\My Albums\旅行 2012.alb)"_s, {uR"(C:\My Albums\旅行 2012.alb)"_s}, 1},
        {uR"(C:\歌\a b.mp3)"_s, {uR"(C:\歌\a b.mp3)"_s}, 1},
        // Two colons: split at blanks, or at the quotes.
        {uR"(C:\相册\a.alb D:\歌\b.mp3)"_s, {uR"(C:\相册\a.alb)"_s, uR"(D:\歌\b.mp3)"_s}, 2},
        {uR"("C:\My Albums\a b.alb" "D:\My Music\c d.mp3")"_s,
         {uR"(C:\My Albums\a b.alb)"_s, uR"(D:\My Music\c d.mp3)"_s},
         2},
        {uR"("C:\a b.ALB" D:\c.mp3 "E:\d e.jpg")"_s,
         {uR"(C:\a b.ALB)"_s, uR"(D:\c.mp3)"_s, uR"(E:\d e.jpg)"_s},
         3},
        // An unterminated quote still ends the loop.
        {uR"("C:\a.alb" "D:\b c.mp3)"_s, {uR"(C:\a.alb)"_s, uR"(D:\b c.mp3)"_s}, 2},
        // Empty paths are left out.
        {uR"("" C:\a.alb D:\b.mp3)"_s, {uR"(C:\a.alb)"_s, uR"(D:\b.mp3)"_s}, 2},
        // No colon at all (paths without drive letters) goes through the tokenizer too.
        {u"/home/u/a.alb /home/u/b.mp3"_s, {u"/home/u/a.alb"_s, u"/home/u/b.mp3"_s}, 0},
        {u"/home/u/a.alb"_s, {u"/home/u/a.alb"_s}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandLine(c.text), c.paths) << c.text.toStdString();
        EXPECT_EQ(commandLineAlbumCount(c.text), c.albumCount) << c.text.toStdString();
    }
}

TEST(CommandLine, AlbumsAreRecognisedByTheirEnding) {
    for (const char16_t* path : {u"C:\\a.alb", u"/home/u/旅行.ALB", u"x.Alb", u".alb"})
        EXPECT_TRUE(isAlbumPath(path)) << QString::fromUtf16(path).toStdString();
    for (const char16_t* path : {u"a.alb.mp3", u"a.alb ", u"alb", u"a_alb", u""})
        EXPECT_FALSE(isAlbumPath(path)) << QString::fromUtf16(path).toStdString();
}

} // namespace
