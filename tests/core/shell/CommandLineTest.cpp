/*
 * Checks that isAlbumPath accepts any path ending in ".alb" in any letter case, even a bare
 * ".alb", and rejects text after the ending, names without the dot, and the empty string.
 */
#include "core/shell/CommandLine.h"

#include <QString>

#include <gtest/gtest.h>

using namespace lyalbum::shell;

TEST(CommandLine, AlbumsAreRecognisedByTheirEnding) {
    for (const char16_t* path : {u"C:\\a.alb", u"/home/u/旅行.ALB", u"x.Alb", u".alb"})
        EXPECT_TRUE(isAlbumPath(path)) << QString::fromUtf16(path).toStdString();
    for (const char16_t* path : {u"a.alb.mp3", u"a.alb ", u"alb", u"a_alb", u""})
        EXPECT_FALSE(isAlbumPath(path)) << QString::fromUtf16(path).toStdString();
}
