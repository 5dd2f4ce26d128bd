// Downloaded lyrics are written whole, as UTF-8, and never over a file already there.
#include "core/lyrics/DownloadedLyrics.h"

#include "core/player/NowPlaying.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using lyrics::SaveOutcome;

TEST(DownloadedLyrics, WrittenOnceAndNeverReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString library = folder.path() + "/岚影歌词库/";
    ASSERT_TRUE(QDir().mkpath(library));
    const Result<QString> file =
        lyrics::downloadedLyricsFile({folder.path() + "/音乐/夜曲.mp3", {}, 0}, library);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value(), library + "夜曲.lrc");

    EXPECT_EQ(lyrics::saveDownloadedLyrics(file.value(), "[00:01.00]一闪一闪"), SaveOutcome::Written);
    EXPECT_EQ(test::readAll(file.value()), QString("[00:01.00]一闪一闪").toUtf8());
    EXPECT_EQ(lyrics::saveDownloadedLyrics(file.value(), "[00:09.00]别的"), SaveOutcome::AlreadyThere);
    EXPECT_EQ(test::readAll(file.value()), QString("[00:01.00]一闪一闪").toUtf8());
    EXPECT_EQ(QDir(library).entryList(QDir::Files), QStringList{"夜曲.lrc"}) << "nothing left beside it";

    EXPECT_EQ(lyrics::saveDownloadedLyrics(folder.path() + "/没有这个文件夹/夜曲.lrc", "[00:01.00]a"),
              SaveOutcome::Failed);
}
