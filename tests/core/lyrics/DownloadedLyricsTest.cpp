// Downloaded lyrics are written whole, as UTF-8, and never over a file already there.
#include "core/lyrics/DownloadedLyrics.h"
#include "core/lyrics/LyricsLookup.h"

#include "core/player/NowPlaying.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using lyrics::SaveOutcome;

// Shows that a file already present is never overwritten: the second save is refused and the first
// text stays.
TEST(DownloadedLyrics, WrittenOnceAndNeverReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString library = folder.path() + "/岚影歌词库/";
    ASSERT_TRUE(QDir().mkpath(library));
    // The 音乐 folder is never created: only the song's base name picks the library file, so the
    // result is 夜曲.lrc in the library.
    const Result<QString> file =
        lyrics::downloadedLyricsFile({folder.path() + "/音乐/夜曲.mp3", {}, 0}, library);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value(), library + "夜曲.lrc");

    EXPECT_EQ(lyrics::saveDownloadedLyrics(file.value(), "[00:01.00]一闪一闪"), SaveOutcome::Written);
    EXPECT_EQ(test::readAll(file.value()), QString("[00:01.00]一闪一闪").toUtf8());
    // A second save with different text reports AlreadyThere, and the bytes read back are still
    // the first ones.
    EXPECT_EQ(lyrics::saveDownloadedLyrics(file.value(), "[00:09.00]别的"), SaveOutcome::AlreadyThere);
    EXPECT_EQ(test::readAll(file.value()), QString("[00:01.00]一闪一闪").toUtf8());
    EXPECT_EQ(QDir(library).entryList(QDir::Files), QStringList{"夜曲.lrc"}) << "nothing left beside it";

    // A parent folder that does not exist gives Failed.
    EXPECT_EQ(lyrics::saveDownloadedLyrics(folder.path() + "/没有这个文件夹/夜曲.lrc", "[00:01.00]a"),
              SaveOutcome::Failed);
}

TEST(DownloadedLyrics, LinksPlantedInTheLibraryAreNeverWrittenThrough) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString library = folder.path() + "/岚影歌词库/";
    ASSERT_TRUE(QDir().mkpath(library));
    const QString victim = folder.path() + "/重要.txt";
    const QString nowhere = folder.path() + "/不存在.txt";
    const QString file = library + "夜曲.lrc";
    // Each case plants one symbolic link, either at the final name or at the .part temporary name,
    // pointing at an existing file or at nothing.
    const struct {
        const char* what;
        QString link;   // where the link is planted
        QString target; // what it points to
    } cases[] = {
        {"a link at the lyrics' name", file, victim},
        {"a link at the lyrics' name pointing nowhere", file, nowhere},
        {"a link at the temporary name", file + ".part", victim},
        {"a link at the temporary name pointing nowhere", file + ".part", nowhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case: the victim gets its content back, and both names are cleared, so
        // only this case's link is present.
        test::writeAll(victim, "keep");
        QFile::remove(file);
        QFile::remove(file + ".part");
        ASSERT_TRUE(QFile::link(c.target, c.link));
        // Any outcome other than Written is accepted here; what matters is that the target keeps
        // its bytes and a dangling target is not created.
        EXPECT_NE(lyrics::saveDownloadedLyrics(file, "[00:01.00]一闪"), SaveOutcome::Written);
        EXPECT_EQ(test::readAll(victim), "keep");
        EXPECT_FALSE(QFileInfo::exists(nowhere)) << "the link's target was created";
        QFile::remove(c.link);
    }
    // The lookup's copy of the lyrics beside a song into the library does not follow one either.
    const QString songs = folder.path() + "/音乐/";
    ASSERT_TRUE(QDir().mkpath(songs));
    test::writeAll(songs + "夜曲.lrc", "[00:01.00]旁边");
    ASSERT_TRUE(QFile::link(victim, file));
    // The 夜曲.lrc beside the song would be copied to the linked library name; the result is
    // ignored, and only the victim's content is checked.
    lyrics::lookUpLyrics(songs + "夜曲.mp3", library);
    EXPECT_EQ(test::readAll(victim), "keep");
}
