#include "core/video/VideoExport.h"
#include "core/video/VideoFrames.h"

#include "AlbumMaking.h"
#include "PhotoMaking.h"
#include "TestSupport.h"
#include "VideoProbe.h"
#include "core/player/Mp3Fixtures.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace lyalbum;
using namespace lyalbum::test;
using video::LyricsChoice;
using video::VideoItem;

namespace {

constexpr QSize kFrame(320, 180);
constexpr qint64 kOneFrameMs = 34; // a frame at 30 per second, rounded up

// Four colours blended from the corners: like a photo, no hard colour edge for 4:2:0 to blur,
// and turned the wrong way it shows.
QImage softQuarters(int width, int height) {
    return quarters(2, 2).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// An upright picture, and the same stored turned a quarter to the left with the EXIF orientation
// that turns it back.
QImage uprightPortrait() {
    return softQuarters(120, 180);
}
QByteArray portraitTurnedByExif() {
    const QImage stored = uprightPortrait().transformed(QTransform().rotate(-90));
    return withExifOrientation(encodePicture(stored), 6);
}

// The frame a photo should give: fitted whole on the dark ground (the sizes here fit exactly).
QImage expectedFrame(const QImage& upright) {
    QImage frame(kFrame, QImage::Format_RGB32);
    frame.fill(video::kGround);
    const QRect place = video::fittedRect(upright.size(), kFrame);
    QPainter painter(&frame);
    painter.drawImage(place, upright.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return frame;
}

// A stereo tone of hz as FLAC, encoded by the ffmpeg program; empty, or why not.
QString makeFlac(const QString& path, double seconds, double hz) {
    const QString wav = path + QStringLiteral(".wav");
    writeAll(wav, toneWav(seconds, 48000, 2, hz));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-y", "-i", wav, "-c:a", "flac", path});
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    QFile::remove(wav);
    return ok ? QString() : QStringLiteral("ffmpeg: ") + QString::fromUtf8(ffmpeg.readAllStandardError());
}

VideoItem fileItem(VideoItem::Kind kind, const QString& path) {
    VideoItem item;
    item.kind = kind;
    item.path = path;
    item.name = QFileInfo(path).fileName();
    return item;
}

// Two photos (one turned by EXIF) and two songs of different formats with lyrics beside them.
struct Fixture {
    QTemporaryDir dir;
    QImage landscape = softQuarters(640, 360);
    std::vector<VideoItem> items;
    QString song1, song2;

    Fixture() {
        writeAll(dir.filePath("a.jpg"), encodePicture(landscape));
        writeAll(dir.filePath("b.jpg"), portraitTurnedByExif());
        song1 = dir.filePath("one.mp3");
        song2 = dir.filePath("two.flac");
        QString why;
        EXPECT_TRUE(makeToneMp3(song1, Tone{2.5, 44100, 440}, Bitrate::Cbr128, &why)) << why.toStdString();
        EXPECT_EQ(makeFlac(song2, 2.0, 660), QString());
        writeAll(dir.filePath("one.lrc"), "[00:00.50]一\n[00:01.20]二\n");
        writeAll(dir.filePath("two.lrc"), "[00:00.30]三\n[00:01.00]Four\n");
        items = {fileItem(VideoItem::Kind::Photo, dir.filePath("a.jpg")),
                 fileItem(VideoItem::Kind::Song, song1), fileItem(VideoItem::Kind::Song, song2),
                 fileItem(VideoItem::Kind::Photo, dir.filePath("b.jpg"))};
    }
};

video::VideoSettings smallSettings(LyricsChoice lyrics) {
    video::VideoSettings settings;
    settings.frameSize = kFrame;
    settings.lyrics = lyrics;
    return settings;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(VideoExport, StreamsLengthCuesPicturesAndSoundAsFFmpegReadsThem) {
    Fixture f;
    const QString target = f.dir.filePath("out.mp4");
    const Result<void> made =
        video::exportVideo(f.items, smallSettings(LyricsChoice::TrackOnly), target, {}, {});
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();

    const ProbedVideo probed = probeVideo(target);
    ASSERT_TRUE(probed.error.isEmpty()) << probed.error.toStdString();
    ASSERT_TRUE(probed.video && probed.sound && probed.cues);
    EXPECT_EQ(probed.video->codec, "h264");
    EXPECT_EQ(probed.video->format, "yuv420p");
    EXPECT_EQ(probed.video->profile, 100); // High
    EXPECT_LE(probed.video->level, 40);
    EXPECT_EQ(QSize(probed.video->width, probed.video->height), kFrame);
    EXPECT_DOUBLE_EQ(probed.video->frameRate, 30);
    EXPECT_EQ(probed.sound->codec, "aac");
    EXPECT_EQ(probed.sound->sampleRate, 48000);
    EXPECT_EQ(probed.sound->channels, 2);
    EXPECT_EQ(probed.cues->codec, "mov_text");
    EXPECT_EQ(probed.cues->language, "chi"); // ISO 639-2 for Chinese
    EXPECT_TRUE(probed.indexFirst);

    // The songs' total length, 4.5 s, within a frame.
    const std::vector<float> one = decodedSound(f.song1);
    const std::vector<float> two = decodedSound(f.song2);
    const std::vector<float> heard = decodedSound(target);
    const auto songsSamples = static_cast<qint64>(one.size() + two.size());
    EXPECT_NEAR(songsSamples, 4.5 * 48000, 100);
    EXPECT_NEAR(probed.videoFrames, 135, 1);
    EXPECT_NEAR(static_cast<qint64>(heard.size()), songsSamples, 1600);

    // Each lyrics line where its song falls (the FLAC after the 2.5 s of the mp3), to its next line
    // or its song's end.
    const struct {
        qint64 start, end;
        const char* text;
    } cues[] = {{500, 1200, "一"}, {1200, 2500, "二"}, {2800, 3500, "三"}, {3500, 4500, "Four"}};
    ASSERT_EQ(probed.cueList.size(), std::size(cues));
    for (std::size_t i = 0; i < std::size(cues); ++i) {
        EXPECT_NEAR(probed.cueList[i].startMs, cues[i].start, kOneFrameMs) << i;
        EXPECT_NEAR(probed.cueList[i].endMs, cues[i].end, kOneFrameMs) << i;
        EXPECT_EQ(probed.cueList[i].text, QString::fromUtf8(cues[i].text)) << i;
    }

    // The middle of each photo's span: the photo fitted into the frame, upright.
    const video::VideoPlan plan = video::planVideo(2, {{2500, {}}, {2000, {}}}, 3);
    const QImage expected[] = {expectedFrame(f.landscape), expectedFrame(uprightPortrait())};
    for (int i = 0; i < 2; ++i) {
        const qint64 middle = (plan.photos[i].firstFrame + plan.photos[i].endFrame) / 2;
        const QImage frame = decodedFrameAt(target, video::msOfFrame(middle));
        EXPECT_GE(psnr(frame, expected[i]), 35) << "photo " << i;
    }
    // The same frame turned the other way is far off: the orientation shows.
    const QImage turnedWrong = expectedFrame(uprightPortrait().transformed(QTransform().rotate(180)));
    EXPECT_LT(psnr(decodedFrameAt(target, video::msOfFrame(101)), turnedWrong), 25);

    // The sound follows the songs, 440 Hz then 660 Hz, up to the fade at the end.
    std::vector<float> songs = one;
    songs.insert(songs.end(), two.begin(), two.end());
    constexpr std::size_t kWindow = 4800;
    const std::size_t checked = songs.size() - 2 * 48000 - kWindow;
    for (std::size_t at = 0; at + kWindow <= checked && at + kWindow <= heard.size(); at += kWindow)
        EXPECT_GT(correlation(heard.data() + at, songs.data() + at, kWindow), 0.9)
            << "at " << at / 48 << " ms";
    // …and not another song: the mp3's tone against the FLAC's place.
    EXPECT_LT(std::abs(correlation(heard.data() + 3 * 48000, one.data() + 48000, kWindow)), 0.3);
    EXPECT_EQ(filesIn(f.dir.path()).filter(".part").size(), 0);
}

TEST(VideoExport, DrawnLyricsChangeOnlyTheBottomOfTheFrame) {
    Fixture f;
    const QString plain = f.dir.filePath("plain.mp4");
    const QString drawn = f.dir.filePath("drawn.mp4");
    // Large enough letters for their colours to survive 4:2:0.
    const QSize frameSize(640, 360);
    video::VideoSettings settings = smallSettings(LyricsChoice::TrackOnly);
    settings.frameSize = frameSize;
    settings.look.pointSize = 30;
    settings.look.upper = QColor(0, 255, 0);
    settings.look.lower = QColor(0, 0, 255);
    ASSERT_TRUE(video::exportVideo(f.items, settings, plain, {}, {}).ok());
    settings.lyrics = LyricsChoice::Drawn;
    ASSERT_TRUE(video::exportVideo(f.items, settings, drawn, {}, {}).ok());

    const qint64 during = 1800; // "二" is shown, over the first photo
    const QImage withLine = decodedFrameAt(drawn, during);
    const QImage without = decodedFrameAt(plain, during);
    int top = 0;
    const QImage band = video::lyricsBand(QStringLiteral("二"), settings.look, frameSize, &top);
    const QRect bandRect(0, top, frameSize.width(), band.height());
    const QRect above(0, 0, frameSize.width(), top - 2);
    EXPECT_GE(psnr(withLine.copy(above), without.copy(above)), 40);
    EXPECT_LT(psnr(withLine.copy(bandRect), without.copy(bandRect)), 30);
    // The upper half of the letters in the first colour, the lower half in the second.
    int greenAbove = 0, blueBelow = 0;
    const int middle = top + band.height() / 2;
    for (int y = top; y < top + band.height(); ++y) {
        for (int x = 0; x < frameSize.width(); ++x) {
            const QColor c = withLine.pixelColor(x, y);
            if (y < middle && c.green() > 180 && c.red() < 90 && c.blue() < 90)
                ++greenAbove;
            if (y >= middle && c.blue() > 180 && c.red() < 90 && c.green() < 90)
                ++blueBelow;
        }
    }
    EXPECT_GT(greenAbove, 5);
    EXPECT_GT(blueBelow, 5);
    // Without a line to show (before the first one), nothing is drawn.
    EXPECT_GE(psnr(decodedFrameAt(drawn, 200), decodedFrameAt(plain, 200)), 40);
}

TEST(VideoExport, WithoutSongsEachPhotoTakesItsSecondsAndThereIsNoSound) {
    Fixture f;
    std::vector<VideoItem> photos{f.items[0], f.items[3]};
    video::VideoSettings settings = smallSettings(LyricsChoice::Drawn);
    settings.secondsPerPhoto = 2;
    const QString target = f.dir.filePath("silent.mp4");
    ASSERT_TRUE(video::exportVideo(photos, settings, target, {}, {}).ok());
    const ProbedVideo probed = probeVideo(target);
    EXPECT_TRUE(probed.video.has_value());
    EXPECT_FALSE(probed.sound.has_value());
    EXPECT_FALSE(probed.cues.has_value());
    EXPECT_NEAR(probed.videoFrames, 120, 1);
}

TEST(VideoExport, RefusesWhatItCannotMakeAndLeavesNothing) {
    Fixture f;
    writeAll(f.dir.filePath("broken.jpg"), "not a picture");
    writeAll(f.dir.filePath("broken.mp3"), QByteArray(3000, '\0'));
    const struct {
        const char* why;
        std::vector<VideoItem> items;
        ErrorKind kind;
        const char* words;
    } cases[] = {
        {"no photos", {f.items[1]}, ErrorKind::InvalidInput, "没有照片"},
        {"a photo that does not decode",
         {f.items[0], fileItem(VideoItem::Kind::Photo, f.dir.filePath("broken.jpg"))},
         ErrorKind::Damaged,
         "broken.jpg"},
        {"a song that does not decode",
         {f.items[0], fileItem(VideoItem::Kind::Song, f.dir.filePath("broken.mp3"))},
         ErrorKind::Damaged,
         "broken.mp3"},
    };
    const QStringList before = filesIn(f.dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Result<void> made =
            video::exportVideo(c.items, smallSettings(LyricsChoice::Drawn), f.dir.filePath("x.mp4"), {}, {});
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error().kind, c.kind);
        EXPECT_TRUE(made.error().message.contains(QString::fromUtf8(c.words)))
            << made.error().message.toStdString();
        EXPECT_EQ(filesIn(f.dir.path()), before);
    }
}

TEST(VideoExport, AStopLeavesNoFileAndTheOldTargetStays) {
    Fixture f;
    const QString target = f.dir.filePath("out.mp4");
    writeAll(target, "the video made before");
    const QStringList before = filesIn(f.dir.path());
    std::stop_source stop;
    int reports = 0;
    bool sawPhoto = false;
    const Result<void> made = video::exportVideo(
        f.items, smallSettings(LyricsChoice::Drawn), target,
        [&](const video::VideoProgress& p) {
            ++reports;
            sawPhoto = sawPhoto || p.photo == u"a.jpg";
            if (p.doneFrames > 20)
                stop.request_stop();
        },
        stop.get_token());
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().kind, ErrorKind::Stopped);
    EXPECT_TRUE(sawPhoto);
    EXPECT_GT(reports, 2);
    EXPECT_EQ(filesIn(f.dir.path()), before);
    EXPECT_EQ(readAll(target), "the video made before");
}

TEST(VideoExport, APasswordAlbumsMembersNeverReachTheDisk) {
    Fixture f;
    album::AlbumKey key;
    const QString albumPath = makeAlbumOfBytes(f.dir.path(), "locked.alb",
                                               {{"照片.jpg", {}, readAll(f.dir.filePath("a.jpg"))},
                                                {"歌.mp3", {}, readAll(f.song1)},
                                                {"歌.lrc", {}, "[00:01.00]相册里的歌词\n"},
                                                {"转.jpg", {}, readAll(f.dir.filePath("b.jpg"))}},
                                               "pw", &key);
    const auto shared = std::make_shared<const album::AlbumKey>(key.clone());
    std::vector<VideoItem> items;
    for (const auto& [ordinal, kind, name] :
         {std::tuple{1, VideoItem::Kind::Photo, "照片.jpg"}, std::tuple{2, VideoItem::Kind::Song, "歌.mp3"},
          std::tuple{4, VideoItem::Kind::Photo, "转.jpg"}}) {
        VideoItem item;
        item.kind = kind;
        item.name = QString::fromUtf8(name);
        item.albumPath = albumPath;
        item.ordinal = ordinal;
        item.key = shared;
        items.push_back(item);
    }

    QTemporaryDir out;
    QTemporaryDir temporaries;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporaries.path()));
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    inotify_add_watch(watch, QFile::encodeName(out.path()).constData(), IN_CREATE | IN_MOVED_TO);
    inotify_add_watch(watch, QFile::encodeName(temporaries.path()).constData(), IN_CREATE | IN_MOVED_TO);
    const QString target = out.filePath("album.mp4");
    const Result<void> made = video::exportVideo(items, smallSettings(LyricsChoice::Drawn), target, {}, {});
    qputenv("TMPDIR", oldTmp);

    QStringList appeared;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            appeared << QString::fromUtf8(event->len ? event->name : "");
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
    // Only the video appeared: first under its temporary name beside the target, then as itself.
    ASSERT_EQ(appeared.size(), 2) << appeared.join(' ').toStdString();
    EXPECT_TRUE(appeared[0].startsWith(".album.mp4.") && appeared[0].endsWith(".part"))
        << appeared[0].toStdString();
    EXPECT_EQ(appeared[1], "album.mp4");
    EXPECT_EQ(filesIn(out.path()), QStringList{"album.mp4"});
    EXPECT_TRUE(filesIn(temporaries.path()).isEmpty());

    // The album's own lyrics, read in memory, became the subtitles. 2.5 s of music is too short
    // for two photos: each takes its 3 s and the song begins again at 2.5 s and at 5 s (where its
    // line would come after the end).
    const ProbedVideo probed = probeVideo(target);
    ASSERT_EQ(probed.cueList.size(), 2u);
    for (const qint64 start : {1000, 3500}) {
        const auto& cue = probed.cueList[start == 1000 ? 0 : 1];
        EXPECT_EQ(cue.text, QStringLiteral("相册里的歌词"));
        EXPECT_NEAR(cue.startMs, start, kOneFrameMs);
    }
    EXPECT_NEAR(probed.videoFrames, 180, 1);
}

TEST(VideoExport, PanAndZoomMovesOverAPhotoThatOtherwiseStandsStill) {
    Fixture f;
    const std::vector<VideoItem> photos{f.items[0], f.items[3]};
    for (const bool panZoom : {false, true}) {
        SCOPED_TRACE(panZoom ? "pan and zoom" : "still");
        video::VideoSettings settings = smallSettings(LyricsChoice::None);
        settings.panZoom = panZoom;
        const QString target = f.dir.filePath(panZoom ? "moving.mp4" : "still.mp4");
        ASSERT_TRUE(video::exportVideo(photos, settings, target, {}, {}).ok());
        // The first photo alone fills 0 … 3 s: its start and its end.
        const double similarity = psnr(decodedFrameAt(target, 100), decodedFrameAt(target, 2900));
        if (panZoom)
            EXPECT_LT(similarity, 35);
        else
            EXPECT_GE(similarity, 45);
    }
}
