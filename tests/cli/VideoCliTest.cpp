/*
 * Tests the video command, which turns photos and a song into an MP4 that probeVideo reads back
 * for its size, frames, sound and lyric cues. Files builds the shared inputs: a noise photo, a
 * quartered photo, a 4.5 s tone MP3 and an .lrc file with the song's base name. hidden() lists the
 * ".part" files the command leaves while it works. The tests cover a password album fed through
 * stdin, usage errors, a disk that fills up inside its own mount namespace, and a SIGTERM partway
 * through, after which no file may remain.
 */
#include "AlbumMaking.h"
#include "PhotoMaking.h"
#include "TestSupport.h"
#include "VideoProbe.h"
#include "core/player/Mp3Fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// A photo of noise: it takes room in the video however it is encoded.
QByteArray noisePhoto(int seed) {
    // The fixed seed gives the same noise on every run, and ORing with 0xFF000000 makes every
    // pixel opaque.
    QImage image(640, 360, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xFF000000;
    }
    return encodePicture(image);
}

// dir is declared first, so it is built before the paths that are taken from it.
struct Files {
    QTemporaryDir dir;
    QString photo1 = dir.filePath(QStringLiteral("海边.jpg"));
    QString photo2 = dir.filePath(QStringLiteral("山.jpg"));
    QString song = dir.filePath(QStringLiteral("歌.mp3"));
    QString out = dir.filePath(QStringLiteral("视频.mp4"));

    Files() {
        writeAll(photo1, noisePhoto(1));
        writeAll(photo2, encodePicture(quarters(640, 360)));
        QString why;
        // A 4.5 s tone at 44100 Hz and 440 Hz.
        EXPECT_TRUE(makeToneMp3(song, Tone{4.5, 44100, 440}, Bitrate::Cbr128, &why)) << why.toStdString();
        // The lyrics share the song's base name, and their two lines come back as the two cues of
        // the first video.
        writeAll(dir.filePath(QStringLiteral("歌.lrc")), "[00:01.00]你好\n[00:02.00]再见\n");
    }
    // Matches hidden files such as ".视频.mp4.part", the unfinished output.
    QStringList hidden() const { return QDir(dir.path()).entryList({".*.part"}, QDir::Files | QDir::Hidden); }
};

} // namespace

TEST(VideoCli, FilesAndAPasswordAlbumBecomeAVideo) {
    Files files;
    writeAll(files.out, "an older video"); // replaced, as make replaces an album
    const CliRun made = runCli({"video", "-o", files.out, "--size", "1280x720", "--lyrics", "track",
                                files.photo1, files.song, files.photo2});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // On success the only output is the path of the video.
    EXPECT_EQ(QString::fromUtf8(made.out), files.out + "\n");
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString(); // no progress line when not a terminal
    ProbedVideo probed = probeVideo(files.out);
    ASSERT_TRUE(probed.video && probed.sound && probed.cues) << probed.error.toStdString();
    EXPECT_EQ(QSize(probed.video->width, probed.video->height), QSize(1280, 720));
    EXPECT_EQ(probed.video->level, 31);
    // The frame count follows the length of the 4.5 s song.
    EXPECT_NEAR(probed.videoFrames, 135, 1);
    ASSERT_EQ(probed.cueList.size(), 2u);
    EXPECT_EQ(probed.cueList[1].text, QStringLiteral("再见"));

    // The note.txt member is neither a photo nor a song and must be ignored.
    const QString albumPath = makeAlbumOfBytes(files.dir.path(), "locked.alb",
                                               {{"a.jpg", {}, readAll(files.photo1)},
                                                {"b.mp3", {}, readAll(files.song)},
                                                {"note.txt", {}, "not for the video"},
                                                {"c.jpg", {}, readAll(files.photo2)}},
                                               "密码");
    const QString fromAlbum = files.dir.filePath("album.mp4");
    const CliRun locked = runCli({"video", "-o", fromAlbum, albumPath});
    // A locked album without --password-stdin exits with 3.
    EXPECT_EQ(locked.exitCode, 3) << locked.err.toStdString();
    // A wrong password also exits with 3 and leaves no video.
    const CliRun wrong = runCli({"video", "--password-stdin", "-o", fromAlbum, albumPath}, "不对\n");
    EXPECT_EQ(wrong.exitCode, 3);
    EXPECT_FALSE(QFileInfo::exists(fromAlbum));
    const CliRun opened =
        runCli({"video", "--password-stdin", "-o", fromAlbum, "--size", "1280x720", albumPath}, "密码\n");
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    probed = probeVideo(fromAlbum);
    ASSERT_TRUE(probed.video && probed.sound);
    EXPECT_NEAR(probed.videoFrames, 135, 1); // two photos over the 4.5 s song
    // No .part file is left behind after the runs.
    EXPECT_TRUE(files.hidden().isEmpty());
}

// Each case must exit with its code, start its message with "lyalbum-cli: " and never create the
// output file. A missing photo exits with 4 as a file system refusal, and every other case exits
// with 1.
TEST(VideoCli, UsageErrors) {
    Files files;
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{"video", files.photo1}, 1},
        {{"video", "-o", files.out}, 1},
        {{"video", "-o", files.out, "--size", "640x480", files.photo1}, 1},
        {{"video", "-o", files.out, "--lyrics", "karaoke", files.photo1}, 1},
        {{"video", "-o", files.out, "--seconds-per-photo", "1", files.photo1}, 1},
        {{"video", "-o", files.out, "--seconds-per-photo", "x", files.photo1}, 1},
        {{"video", "-o", files.out, "--password-stdin", files.photo1}, 1},
        {{"video", "-o", files.out, files.dir.filePath("歌.lrc")}, 1},
        {{"video", "-o", files.out, files.song}, 1}, // no photo
        {{"video", "-o", files.out, files.dir.filePath("gone.jpg")}, 4},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.code) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("lyalbum-cli: ")) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(files.out));
    }
}

TEST(VideoCli, AFullDiskSaysSoAndLeavesNothing) {
    // A small tmpfs of its own, in a mount namespace that goes with the command.
    if (QStandardPaths::findExecutable("unshare").isEmpty() ||
        runProgram("unshare", {"-rm", "true"}, {}, std::chrono::seconds(20)).exitCode != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -rm fails), so no small disk to fill";
    Files files;
    QTemporaryDir disk;
    // The script mounts a 64 KiB tmpfs on $1 (exit 77 if it cannot), makes the video there, lists
    // whatever is left on that disk, then exits with the command's own code.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77; "
        "\"$2\" video -o \"$1/v.mp4\" --size 1280x720 \"$3\" \"$4\"; code=$?; ls -A \"$1\"; exit $code");
    // The word "sh" after the script becomes $0, so the disk path, the command line and the two
    // photos become $1 to $4.
    const CliRun run = runProgram(
        "unshare",
        {"-rm", "sh", "-c", script, "sh", disk.path(), LYALBUM_CLI_PATH, files.photo1, files.photo2}, {},
        std::chrono::minutes(2));
    if (run.exitCode == 77)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << run.err.toStdString();
    // A full disk exits with 4 and says 磁盘已满, and since ls prints nothing, no file is left on the
    // disk.
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("磁盘已满"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << "left on the full disk: " << run.out.toStdString();
}

TEST(VideoCli, EndedBySignalItLeavesNoFile) {
    Files files;
    QProcess cli;
    // Sixty seconds per photo keep the encoding running long enough to be interrupted.
    cli.start(LYALBUM_CLI_PATH, {"video", "-o", files.out, "--seconds-per-photo", "60", files.photo1,
                                 files.photo2, files.photo1});
    ASSERT_TRUE(cli.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms, for at most 30 s, until a .part file appears or the process ends.
    while (files.hidden().isEmpty() && waited.elapsed() < 30000 && cli.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_FALSE(files.hidden().isEmpty()) << "the video was never begun";
    ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
    ASSERT_TRUE(cli.waitForFinished(30000));
    // CrashExit means the process died from the signal instead of catching it and exiting
    // normally.
    EXPECT_EQ(cli.exitStatus(), QProcess::CrashExit); // ended by the signal, as asked
    // Even so, the .part file is gone and no video was made.
    EXPECT_TRUE(files.hidden().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(files.out));
}
