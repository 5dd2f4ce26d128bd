// 导出视频 from the window: the working set's photos (from disk and from a password album, in
// memory) become a video on a worker; 取消 and an unprotected video's question leave nothing.
#include "ui/video/VideoExportCommand.h"
#include "support/AlbumMaking.h"
#include "support/PhotoMaking.h"
#include "support/TestSupport.h"
#include "support/VideoProbe.h"
#include "ui/mainwindow/MainWindowFixture.h"
#include "ui/shell/FrmJD.h"
#include "ui/video/FrmVideo.h"
#include "ui/workset/WorksetView.h"

#include "core/workset/WorkingSet.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QSpinBox>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Fixture on top of the main-window fixture. Source photos go into files_ and exported videos into
// out_, so written() only ever sees what an export left behind.
class VideoExportCommandTest : public MainWindowTest {
protected:
    // Reaches the command through *window_, so window_ must already exist when this is called.
    ui::VideoExportCommand& command() { return controller<ui::VideoExportCommand>(*window_); }
    // Writes a 64×48 picture filled with one colour under files_ and returns its path. The single
    // colour lets a decoded video frame be checked later by sampling a pixel.
    QString photo(const QString& name, QColor colour) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = files_.filePath(name);
        writeAll(path, encodePicture(image));
        return path;
    }
    // Paths go into the working set one at a time through the working-set view, the same way the
    // window adds them.
    void add(const QStringList& paths) {
        for (const QString& path : paths)
            controller<ui::WorksetView>(*window_).addPath(path);
    }
    // What is in the target's folder besides the photos.
    QStringList written() const {
        // Lists files only, including hidden ones and leaving out . and .. entries. A stray
        // temporary or hidden file left beside the video therefore breaks the tests' exact
        // comparisons.
        return QDir(out_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Cheap settings for the tests: 1280×720 frames, two seconds a photo and no lyrics. Two photos
    // then give about 2 × 2 = 4 s, which is what the first test checks.
    static video::VideoSettings small() {
        video::VideoSettings settings;
        settings.frameSize = QSize(1280, 720);
        settings.secondsPerPhoto = 2;
        settings.lyrics = video::LyricsChoice::None;
        return settings;
    }

    // Separate folders for sources and outputs, so the photos never show up in written().
    QTemporaryDir files_;
    QTemporaryDir out_;
};

} // namespace

TEST_F(VideoExportCommandTest, ThePhotosBecomeAVideoBehindAProgressWindow) {
    start();
    // The main menu's entry, greyed while there is nothing to export.
    QAction* entry = nullptr;
    QMenu* menu = nullptr;
    // Searches every menu of the window for the entry by its text. It keeps the menu the entry
    // belongs to so that menu's aboutToShow can be emitted; if several menus hold it, the last one
    // found is used.
    for (QMenu* m : window_->findChildren<QMenu*>()) {
        for (QAction* action : m->actions()) {
            if (action->text() == QStringLiteral("导出视频...")) {
                entry = action;
                menu = m;
            }
        }
    }
    ASSERT_NE(entry, nullptr);
    // Emitting aboutToShow by hand stands in for opening the menu. The test relies on the entry's
    // enabled state being updated at that moment, so with an empty working set it must be greyed.
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(entry->isEnabled());
    add({photo(QStringLiteral("红.jpg"), Qt::red), photo(QStringLiteral("蓝.jpg"), Qt::blue)});
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(entry->isEnabled());
    const QString target = out_.filePath(QStringLiteral("相册.mp4"));
    // exportTo starts the export straight away with the given target and settings. running() must
    // be true and a FrmJD progress window must exist until settle() has let the worker finish.
    command().exportTo(target, small());
    EXPECT_TRUE(command().running());
    EXPECT_NE(window_->findChild<ui::FrmJD*>(), nullptr);
    command().settle();
    EXPECT_FALSE(command().running());
    EXPECT_EQ(written(), QStringList{QStringLiteral("相册.mp4")});
    const ProbedVideo video = probeVideo(target);
    ASSERT_TRUE(video.error.isEmpty()) << video.error.toStdString();
    ASSERT_TRUE(video.video.has_value());
    EXPECT_EQ(video.video->width, 1280);
    // Two photos at secondsPerPhoto 2 give 4 s. The 0.1 s tolerance leaves room for a small
    // difference in the encoded length.
    EXPECT_NEAR(video.video->seconds, 4.0, 0.1); // two photos of at least 2 s each
    ASSERT_FALSE(prompts_.messages().empty());
    EXPECT_TRUE(prompts_.messages().back().text.startsWith(QStringLiteral("视频已导出")))
        << prompts_.messages().back().text.toStdString();
}

TEST_F(VideoExportCommandTest, CancelLeavesNothingAndNothingIsSaid) {
    start();
    add({photo(QStringLiteral("红.jpg"), Qt::red)});
    video::VideoSettings settings = small();
    // A 1920×1080 frame and 60 s for the one photo keep the worker busy long enough for
    // pressCancel to arrive while it is still running.
    settings.frameSize = QSize(1920, 1080);
    settings.secondsPerPhoto = 60;
    const QString target = out_.filePath(QStringLiteral("长.mp4"));
    command().exportTo(target, settings);
    auto* progress = window_->findChild<ui::FrmJD*>();
    ASSERT_NE(progress, nullptr);
    progress->pressCancel();
    command().settle();
    // After cancelling and settling, the target folder must hold nothing, not even a partial file,
    // and no message may be shown about the cancel.
    EXPECT_TRUE(written().isEmpty()) << written().join(u' ').toStdString();
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(VideoExportCommandTest, WithoutPhotosOrWithAnUnprotectedVideoDeclinedNothingIsMade) {
    start();
    // exportVideo is the path the menu takes. With an empty working set it must show exactly one
    // message, the one saying there are no photos.
    command().exportVideo();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.messages().front().text.contains(QStringLiteral("没有照片")));

    // A password album's photo: the video would not be protected, and the user says no.
    const QString album = files_.filePath(QStringLiteral("密.alb"));
    album::AlbumKey key =
        makeAlbum(album, {{photo(QStringLiteral("绿.jpg"), Qt::green), QStringLiteral("绿.jpg"), QString()}},
                  QStringLiteral("密码"));
    // The album's key is stored in the keyring under the album path so that loadAlbum can be given
    // it and open the password album.
    context_->keyring().remember(album, std::move(key), album::SecureBytes::fromText(QStringLiteral("密码")));
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(window_->workingSet().count(), 1);
    // Queues No for the question warning that the video would not be protected by the album
    // password. Without this queued answer, the strict fake would fail the test. With No, no
    // FrmVideo may be created and nothing may be left running.
    prompts_.answerNext(false);
    command().exportVideo();
    EXPECT_EQ(prompts_.entries().back().kind, FakePrompts::Kind::Question);
    EXPECT_TRUE(prompts_.entries().back().text.contains(QStringLiteral("不受相册密码的保护")));
    EXPECT_EQ(window_->findChild<ui::FrmVideo*>(), nullptr);
    EXPECT_FALSE(command().running());
}

TEST_F(VideoExportCommandTest, APasswordAlbumsPhotosAreReadInMemory) {
    start();
    const QString album = files_.filePath(QStringLiteral("密.alb"));
    album::AlbumKey key =
        makeAlbum(album, {{photo(QStringLiteral("绿.jpg"), Qt::green), QStringLiteral("绿.jpg"), QString()}},
                  QStringLiteral("密码"));
    // The source photo is deleted after being packed into the album. The video can then only get
    // its pixels from the album member read in memory.
    QFile::remove(files_.filePath(QStringLiteral("绿.jpg")));
    context_->keyring().remember(album, std::move(key), album::SecureBytes::fromText(QStringLiteral("密码")));
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    const QString target = out_.filePath(QStringLiteral("绿.mp4"));
    command().exportTo(target, small());
    command().settle();
    EXPECT_EQ(written(), QStringList{QStringLiteral("绿.mp4")});
    // 500 ms falls inside the single photo's two seconds. The middle pixel is checked against
    // thresholds rather than an exact colour, since the video is encoded.
    const QImage frame = decodedFrameAt(target, 500);
    ASSERT_FALSE(frame.isNull());
    const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.red(), 60);
}

TEST_F(VideoExportCommandTest, TheDialogsChoicesRoundTrip) {
    // FrmVideo is used on its own, without a window. setChoices fills the controls, and choices
    // reads them back on top of the settings passed in. panZoom is never touched in the controls
    // here and must come through unchanged.
    ui::FrmVideo dialog;
    video::VideoSettings settings;
    settings.frameSize = QSize(1280, 720);
    settings.lyrics = video::LyricsChoice::TrackOnly;
    settings.panZoom = true;
    settings.secondsPerPhoto = 7;
    dialog.setChoices(settings);
    // These indexes pin the combo orders: for CboSize, 1280×720 is index 1 and 1920×1080 is index
    // 0; for CboLyrics, TrackOnly is index 1 and None is index 2.
    EXPECT_EQ(dialog.CboSize->currentIndex(), 1);
    EXPECT_EQ(dialog.CboLyrics->currentIndex(), 1);
    EXPECT_EQ(dialog.TxtSeconds->value(), 7);
    dialog.CboSize->setCurrentIndex(0);
    dialog.CboLyrics->setCurrentIndex(2);
    const video::VideoSettings chosen = dialog.choices(settings);
    EXPECT_EQ(chosen.frameSize, QSize(1920, 1080));
    EXPECT_EQ(chosen.lyrics, video::LyricsChoice::None);
    EXPECT_TRUE(chosen.panZoom);
    EXPECT_EQ(chosen.secondsPerPhoto, 7);
}
