// Showing the selected item in the main window: dispatch by kind and source, pictures from disk
// and from album bytes, zoom, and opening items.
#include "ViewerFixture.h"

#include "PhotoMaking.h"

#include "core/imaging/PictureDecode.h"

#include "ui/common/NotesBox.h"
#include "ui/viewer/DisplayText.h"
#include "ui/viewer/FrmQuanPin.h"
#include "ui/viewer/ZoomBar.h"

#include <QBuffer>
#include <QDirIterator>
#include <QLabel>

using namespace lyalbum;
using namespace lyalbum::test;
using Kind = FakePrompts::Kind;

namespace {

// Every file under folder with its size and time: what a display must leave alone.
QStringList filesUnder(const QString& folder) {
    // Each entry is the path and the byte size, which is enough to see any file written or changed
    // in size.
    QStringList files;
    // Recurses into subfolders and includes hidden files, so hidden working files are caught too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The settings file is left out, so changes to it do not count as files written by a
        // display.
        if (!path.endsWith(u"LYalbum.ini"))
            files.append(path + u' ' + QString::number(QFileInfo(path).size()));
    }
    // Sorted so that two snapshots compare equal whatever order the iterator visits files in.
    files.sort();
    return files;
}

// The test's own folders: documents (with the settings folder), the files, and HOME.
QStringList filesOf(const QStringList& folders) {
    QStringList files;
    for (const QString& folder : folders)
        files += filesUnder(folder);
    return files;
}

// Samples every second pixel in each direction, so the count is about a quarter of the matching
// pixels. That is enough for "some of this colour is present".
int countColour(const QImage& image, QColor colour, int tolerance = 60) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (near(image.pixelColor(x, y), colour, tolerance))
                ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(ViewerTest, DiskItemsAreShownByTheirKind) {
    // Layout "B" with manual tickers. Items are 1-based in the working set and map to list row n −
    // 1.
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("海边.jpg"), QSize(640, 480)),
         writeFile(QStringLiteral("夜曲.mp3"), "ID3"), writeFile(QStringLiteral("合同.doc"), "doc"),
         writeFile(QStringLiteral("夜曲.lrc"),
                   QStringLiteral("[00:01.00]一群嗜血的蚂蚁\n[00:02.00]被腐肉所吸引\n").toUtf8())});
    ASSERT_EQ(set().count(), 4);

    // The first item is a 640 × 480 photo in the folder 照片, so the title and the proposed album
    // name both come from that folder.
    select(1);
    EXPECT_EQ(controller<ui::WorksetView>(window).raisedThumbnail(), 1);
    EXPECT_EQ(window.titleText(), QStringLiteral("岚影音乐电子相册 - /照片/"));
    EXPECT_EQ(viewer().albumNameProposal(), QStringLiteral("照片"));
    // The invitation is a hint in the empty box: it never becomes the item's note.
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QString());
    // The invitation names the item's file.
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->placeholderText(),
              QStringLiteral("在这里为照片(音乐)“海边.jpg”添加文字说明吧～～"));
    EXPECT_EQ(window.workingSet().record(1, workset::Record::Note), QString());
    // A fresh selection starts fitted, at step 0, which reads as "100%,".
    EXPECT_EQ(zoomBar()->lbl_Zoom->text(), QStringLiteral("100%,"));
    // At step 0 the picture box fills the whole picture area.
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->geometry(),
              QRect(QPoint(0, 0), control<ui::Canvas>(window, "PicK_ShowMe")->size()));
    EXPECT_EQ(zoomBar()->lblPicSize->text(), QStringLiteral("%1*%2")
                                                 .arg(control<ui::Canvas>(window, "PicShowMe")->width())
                                                 .arg(control<ui::Canvas>(window, "PicShowMe")->height()));
    // Filling the width: red on the left, blue on the right.
    const QImage photo = picture();
    // A 4:3 photo fills the width, so a quarter and three quarters across fall in the red and blue
    // halves.
    EXPECT_TRUE(near(photo.pixelColor(photo.width() / 4, photo.height() / 2), kLeftColour));
    EXPECT_TRUE(near(photo.pixelColor(3 * photo.width() / 4, photo.height() / 2), kRightColour));
    // The recorded size is the photo's own size, not the size it is drawn at.
    EXPECT_EQ(set().lastPictureSize(), QSize(640, 480));

    select(2);
    // A song is drawn as a text panel whose first line is its row text. The lyrics canvas stays
    // hidden.
    ASSERT_FALSE(window.shownPanel().lines.empty());
    EXPECT_EQ(window.shownPanel().lines.front().text, QStringLiteral("(音乐)夜曲.mp3"));
    EXPECT_FALSE(control<ui::Canvas>(window, "PicK_ShowLRC")->isVisible());

    select(3);
    EXPECT_EQ(window.shownPanel().lines.front().text, QStringLiteral("(文件)合同.doc"));
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->placeholderText(),
              QStringLiteral("在这里为照片(音乐)“合同.doc”添加文字说明吧～～"));

    select(4);
    // A lyrics file shows the lyrics canvas laid exactly over the picture area.
    EXPECT_TRUE(control<ui::Canvas>(window, "PicK_ShowLRC")->isVisible());
    EXPECT_EQ(control<ui::Canvas>(window, "PicK_ShowLRC")->geometry(),
              control<ui::Canvas>(window, "PicK_ShowMe")->geometry());
    // More than ten sampled pixels near this colour, within tolerance 90, show that lyric text was
    // drawn on the canvas.
    EXPECT_GT(countColour(control<ui::Canvas>(window, "PicK_ShowLRC")->image(), QColor(200, 90, 210), 90),
              10);

    // A photo again puts the lyrics away; a note typed for an item is shown instead of the
    // invitation.
    set().setRecord(1, workset::Record::Note, QStringLiteral("海边的日落"));
    // Note 1 was set straight in the working set and must be what the box shows.
    select(1);
    EXPECT_FALSE(control<ui::Canvas>(window, "PicK_ShowLRC")->isVisible());
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QStringLiteral("海边的日落"));
    // No message box appears at any point of this run of selections.
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(ViewerTest, TheNotesBoxTakesTheFocusOnlyWhenClickedInto) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("a.jpg"), QSize(40, 30)),
         writePhoto(QStringLiteral("b.jpg"), QSize(40, 30)),
         writePhoto(QStringLiteral("c.jpg"), QSize(40, 30))});
    // The window must be active for hasFocus() to report true.
    window.activateWindow();
    auto* list = control<QListWidget>(window, "List_LST");
    auto* memo = control<ui::MemoBox>(window, "TxtMemo");
    // The list gets the keyboard first, so the key clicks below go to it.
    list->setFocus();

    // Walking the list with the keys leaves the keyboard in the list.
    QTest::keyClick(list, Qt::Key_Down);
    // Down with no current row selects row 0, which is then shown.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(memo->placeholderText(), QStringLiteral("在这里为照片(音乐)“a.jpg”添加文字说明吧～～"));
    EXPECT_FALSE(memo->hasFocus());

    // A click on a row leaves it there too: the viewer keys work at once and type nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // The click lands at the centre of row 1's rectangle.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(memo->hasFocus());
    EXPECT_EQ(memo->placeholderText(), QStringLiteral("在这里为照片(音乐)“b.jpg”添加文字说明吧～～"));
    // '+' goes to whichever widget has the focus, the list here, and zooms in to step 1 instead of
    // being typed into the note.
    QTest::keyClick(QApplication::focusWidget(), '+');
    EXPECT_EQ(viewer().zoom().step, 1);
    // Right moves to the next row, which is item 3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(memo->text(), QString());
    // The note of item 2 stays empty, so the '+' was never typed into it.
    EXPECT_EQ(set().record(2, workset::Record::Note), QString());

    // Clicked into, the box takes the typing; Enter stores the note and hands the keyboard to the
    // picture, without going full screen.
    QTest::mouseClick(memo, Qt::LeftButton, {}, memo->rect().center());
    // Only a click into the box gives it the focus.
    EXPECT_TRUE(memo->hasFocus());
    // In the box the '+' is typed as text and does not zoom.
    QTest::keyClicks(memo, QStringLiteral("sea +"));
    QTest::keyClick(memo, Qt::Key_Return);
    // Item 3 is c.jpg, the row selected before the click.
    EXPECT_EQ(set().record(3, workset::Record::Note), QStringLiteral("sea +"));
    // Return moves the focus to the picture and stores the note.
    EXPECT_TRUE(control<ui::Canvas>(window, "PicShowMe")->hasFocus());
    EXPECT_FALSE(viewer().fullScreen());
    // The full-screen window may not exist, so it is tested for null before asking whether it is
    // visible.
    EXPECT_FALSE(viewer().fullScreenWindow() && viewer().fullScreenWindow()->isVisible());
}

TEST_F(ViewerTest, ExifOrientationShowsThePhotoUpright) {
    startViewer();
    // 400 × 200 stored, orientation 6: upright it is 200 × 400 with the red half on top.
    const QByteArray jpeg = encodePicture(twoHalves(QSize(400, 200)));
    // EXIF orientation 6 is a 90° clockwise turn.
    const QString path = writeFile(QStringLiteral("竖拍.jpg"), withExifOrientation(jpeg, 6));
    add({path});
    select(1);
    // The recorded size is the upright size, with width and height swapped from the stored 400 ×
    // 200.
    EXPECT_EQ(set().lastPictureSize(), QSize(200, 400));
    const QImage shown = picture();
    // Portrait: it fills the height, centred.
    const int middle = shown.width() / 2;
    // Both samples are in the middle column, a quarter and three quarters down, in the red and
    // blue halves.
    EXPECT_TRUE(near(shown.pixelColor(middle, shown.height() / 4), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(middle, 3 * shown.height() / 4), kRightColour));
}

TEST_F(ViewerTest, SelectingDrawsTenPendingThumbnailsFromTheSelectedOn) {
    startViewer();
    QStringList paths;
    // Names are zero-padded to two digits, p01 to p30.
    for (int i = 1; i <= 30; ++i)
        paths.append(writePhoto(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QSize(40, 30)));
    {
        // Without the display of the first new row that follows adding.
        const QSignalBlocker noDisplay(control<QListWidget>(*window_, "List_LST"));
        // With the list's signals blocked, adding does not show the first new row, so only the
        // adding itself draws thumbnails.
        controller<ui::WorksetView>(*window_).addChosenFiles(paths);
    }
    ASSERT_EQ(set().count(), 30);
    // After adding, thumbnails up to item 9 are drawn and item 10 is not.
    ASSERT_EQ(runValue(QStringLiteral("P9_SLT")), QStringLiteral("Y"));
    ASSERT_NE(runValue(QStringLiteral("P10_SLT")), QStringLiteral("Y"));

    select(15);
    for (int n = 10; n <= 30; ++n) {
        SCOPED_TRACE(n);
        // Selecting item 15 draws the ten items 15 to 24. Items 10 to 14 and 25 to 30 stay
        // undrawn.
        const bool drawn = n >= 15 && n <= 24;
        EXPECT_EQ(runValue(QStringLiteral("P%1_SLT").arg(n)) == u"Y", drawn);
    }
}

TEST_F(ViewerTest, MissingFilesAndAlbumsAreReported) {
    startViewer();
    const QString photo = writePhoto(QStringLiteral("走失.jpg"), QSize(40, 30));
    const QString kept = writePhoto(QStringLiteral("留下.jpg"), QSize(40, 30));
    const QString album = makeAlbum(QStringLiteral("旅行.alb"), {kept});
    add({photo});
    // A null key loads an album that has no password. settleAlbum waits until all members are in.
    controller<ui::WorksetView>(*window_).loadAlbum(album, nullptr);
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 2);
    // Both sources are removed after they are in the list, so each selection finds its file gone.
    QFile::remove(photo);
    QFile::remove(album);
    // Clearing the prompts leaves only the messages raised by the two selections.
    prompts_.clear();

    select(1);
    select(2);
    const std::vector<FakePrompts::Entry> expected = {
        {Kind::Exclamation, QStringLiteral("照片(音乐)不存在了\r\n") + photo, QString()},
        {Kind::Exclamation, QStringLiteral("以下相册被移动或者删除了，不存在了\r\n") + album, QString()},
    };
    // The messages come one per selection, in order, as exclamations with the missing path on a
    // second line.
    EXPECT_EQ(prompts_.messages(), expected);

    // An album that is there but is no album any more.
    writeAll(album, "this is not an album");
    // The album file now exists but holds junk bytes, which is reported as a damaged or empty
    // file.
    prompts_.clear();
    select(1);
    select(2);
    EXPECT_EQ(prompts_.messages().back().text, QStringLiteral("不认识的空文件或文件被破坏"));
}

TEST_F(ViewerTest, AlbumMembersAreShownFromTheAlbum) {
    ui::FrmMain& window = startViewer();
    const QString album =
        makeAlbum(QStringLiteral("夏天.alb"), {writePhoto(QStringLiteral("海边.jpg"), QSize(300, 200)),
                                               writeFile(QStringLiteral("夜曲.mp3"), "ID3"),
                                               writeFile(QStringLiteral("合同.doc"), "doc")});
    controller<ui::WorksetView>(*window_).loadAlbum(album, nullptr);
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 3);
    prompts_.clear();

    select(1);
    // The title of an album member names the album file.
    EXPECT_EQ(window.titleText(), QStringLiteral("岚影音乐电子相册 - 夏天.alb"));
    // The note is the one stored in the album, "说明" followed by the member's base name, as
    // makeAlbum writes it.
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QStringLiteral("说明海边"));
    EXPECT_EQ(set().lastPictureSize(), QSize(300, 200));
    // Never enlarged: 300 × 200 centred in the box, the name printed under it.
    const QImage shown = picture();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    // The photo is not enlarged, so it stays 300 wide. ±75 px from the centre falls in its halves.
    EXPECT_TRUE(near(shown.pixelColor(centre.x() - 75, centre.y()), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(centre.x() + 75, centre.y()), kRightColour));
    // 160 px left of the centre is outside the 150 px half-width, so no red is found there.
    EXPECT_FALSE(near(shown.pixelColor(centre.x() - 160, centre.y()), kLeftColour));

    select(2);
    EXPECT_EQ(window.shownPanel().lines.front().text, QStringLiteral("(音乐)夜曲.mp3"));
    select(3);
    EXPECT_EQ(window.shownPanel().lines.front().text, QStringLiteral("(文件)合同.doc"));
    // Each member's own note is shown.
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QStringLiteral("说明合同"));
    EXPECT_TRUE(prompts_.messages().empty());
}

// A large album shows its first photo as soon as that row is in, not after the last member; the
// other photos' sizes come from their headers (one with a camera preview in front of its frame).
TEST_F(ViewerTest, ALargeAlbumShowsItsFirstPhotoWhileTheRestComeIn) {
    startViewer();
    QStringList members{writePhoto(QStringLiteral("海边.jpg"), QSize(300, 200))};
    // The gray 160 × 120 preview is embedded ahead of the real 640 × 480 frame.
    QImage preview(160, 120, QImage::Format_RGB32);
    preview.fill(Qt::gray);
    const QString camera = writeFile(
        QStringLiteral("相机.jpg"),
        test::withExifPreview(test::encodePicture(twoHalves(QSize(640, 480))), test::encodePicture(preview)));
    // The same file is added 299 times, making 300 members with the first photo.
    for (int i = 0; i < 299; ++i)
        members << camera;
    const QString album = makeAlbum(QStringLiteral("大.alb"), members);
    auto* list = control<QListWidget>(*window_, "List_LST");
    int rowsWhenShown = -1;
    // Records how many items were in the working set the first time row 0 became current.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [&](int row) {
        if (rowsWhenShown < 0 && row == 0)
            rowsWhenShown = set().count();
    });
    controller<ui::WorksetView>(*window_).loadAlbum(album, nullptr);
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 300);
    // A count strictly between 0 and 300 means row 0 was shown while members were still loading.
    EXPECT_GT(rowsWhenShown, 0);
    EXPECT_LT(rowsWhenShown, 300);
    EXPECT_EQ(list->currentRow(), 0);
    const QImage shown = picture();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    EXPECT_TRUE(near(shown.pixelColor(centre.x() - 75, centre.y()), kLeftColour));
    // The last row reports the frame's 640 × 480, not the preview's 160 × 120.
    EXPECT_EQ(list->item(299)->text(), QStringLiteral("(640*480)相机.jpg"));
}

TEST_F(ViewerTest, PasswordAlbumPhotoIsShownWithoutWritingAnything) {
    startViewer();
    const QString album =
        makeAlbum(QStringLiteral("秘密.alb"), {writePhoto(QStringLiteral("秘密.jpg"), QSize(320, 240))},
                  QByteArray("口令123"));
    // With the source photo removed, the picture can only come from the album's bytes.
    QFile::remove(folder() + QStringLiteral("秘密.jpg"));
    // makeAlbum stored the album's key in the keyring, which is what lets the password album open
    // here.
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 1);
    // Snapshots the documents folder (with settings), the files folder and HOME, by path and size.
    const auto everyFile = [this] { return filesOf({documents_.path(), files_.path(), QDir::homePath()}); };
    const QStringList before = everyFile();

    select(1);
    const QImage shown = picture();
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2 - 80, shown.height() / 2), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2 + 80, shown.height() / 2), kRightColour));
    // Equal snapshots mean showing the password member wrote no file in any of these folders.
    EXPECT_EQ(everyFile(), before);
    EXPECT_TRUE(prompts_.messages().empty());
}

namespace {

// A JPEG whose header claims a size of its own, with the pixels of a tiny picture behind it.
QByteArray jpegClaiming(QSize claimed) {
    // A real 64 × 48 JPEG is encoded first, so everything except the claimed size is valid.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(twoHalves(QSize(64, 48)).save(&buffer, "JPEG"));
    // After the two-byte start-of-frame marker come the length (2 bytes) and precision (1 byte),
    // so the height starts at offset 5 and the width at offset 7. Only the first such marker is
    // patched.
    const qsizetype frame = bytes.indexOf("\xFF\xC0"); // start of frame: length, precision, height, width
    EXPECT_GT(frame, 0);
    // Each dimension is written big-endian in two bytes, so claimed sizes must be below 65536.
    bytes[frame + 5] = char(claimed.height() >> 8);
    bytes[frame + 6] = char(claimed.height() & 0xFF);
    bytes[frame + 7] = char(claimed.width() >> 8);
    bytes[frame + 8] = char(claimed.width() & 0xFF);
    return bytes;
}

} // namespace

TEST_F(ViewerTest, APhotoThatCannotBeShownSaysSoInTheFilePanel) {
    ui::FrmMain& window = startViewer();
    const QString album =
        makeAlbum(QStringLiteral("册.alb"), {writeFile(QStringLiteral("册中坏.jpg"), "no picture")});
    // An empty file, text named .png, and one good photo. The album's broken member becomes item
    // 4.
    add({writeFile(QStringLiteral("空.jpg"), QByteArray()),
         writeFile(QStringLiteral("文本.png"), "not a picture"),
         writePhoto(QStringLiteral("好.jpg"), QSize(64, 48))});
    controller<ui::WorksetView>(window).loadAlbum(album, nullptr);
    controller<ui::WorksetView>(window).settleAlbum();
    // Items 1, 2 and 4 are the three undecodable ones: one empty, one not a picture, one album
    // member.
    for (const int n : {1, 2, 4}) {
        SCOPED_TRACE(n);
        select(n);
        const ui::PanelDrawing& panel = window.shownPanel();
        // The panel has three lines: the row text, the "cannot be shown" line, and a third line
        // that must not be empty.
        ASSERT_EQ(panel.lines.size(), 3u);
        EXPECT_EQ(panel.lines[0].text, set().item(n).rowText);
        EXPECT_EQ(panel.lines[1].text, QStringLiteral("这张照片无法显示"));
        EXPECT_FALSE(panel.lines[2].text.isEmpty());
        // What the panel printed is what the picture shows.
        EXPECT_EQ(picture().size(), panel.image.size());
        // Both images are converted to one format, so only the pixels are compared.
        EXPECT_TRUE(picture().convertToFormat(QImage::Format_RGB32) ==
                    panel.image.convertToFormat(QImage::Format_RGB32));
    }
    // A good photo after a bad one is drawn as ever.
    select(3);
    // Half the width minus 10 falls in the red half of the good photo.
    EXPECT_TRUE(near(picture().pixelColor(picture().width() / 2 - 10, picture().height() / 2), kLeftColour));
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(ViewerTest, ActualSizeNeverHoldsMorePixelsThanTheScreenShows) {
    ui::FrmMain& window = startViewer();
    // Every limit below is measured against the window's own screen.
    const QSize screen = window.screen()->geometry().size();
    const struct {
        QString path;
        QSize claimed;
    } cases[] = {
        {writePhoto(QStringLiteral("大.jpg"), screen * 2), screen * 2},
        {writeFile(QStringLiteral("三千.jpg"), jpegClaiming({3000, 3000})), {3000, 3000}},
        {writeFile(QStringLiteral("两万.jpg"), jpegClaiming({20000, 20000})), {20000, 20000}},
    };
    for (const auto& c : cases)
        add({c.path});
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The size read from the header is the claimed size, while the pixels behind it are only
        // 64 × 48.
        ASSERT_EQ(imaging::readPictureSize(cases[n - 1].path).value(), cases[n - 1].claimed);
        select(n);
        // Zooming to actual size is asked for each photo in turn.
        viewer().zoomActualSize();
        const ui::Canvas* shown = control<ui::Canvas>(window, "PicShowMe");
        // The widget's size never goes beyond the screen, even for a 20000 × 20000 claim.
        EXPECT_LE(shown->width(), screen.width());
        EXPECT_LE(shown->height(), screen.height());
        // Widened to qint64 before multiplying. The limit is scaled by the device pixel ratio
        // squared, because one screen point holds that many image pixels.
        EXPECT_LE(qint64(shown->image().width()) * shown->image().height(),
                  qint64(screen.width()) * screen.height() * shown->devicePixelRatioF() *
                      shown->devicePixelRatioF());
        // The transition copy is held to the same pixel limit.
        EXPECT_LE(qint64(transitionCopy()->image().width()) * transitionCopy()->image().height(),
                  qint64(screen.width()) * screen.height() * shown->devicePixelRatioF() *
                      shown->devicePixelRatioF());
    }
    // The real photo is shown whole at the screen's size, to be panned.
    select(1);
    // The real photo has the screen's shape at twice its size, so it is scaled by 0.5 to exactly
    // the screen.
    viewer().zoomActualSize();
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->size(), screen);
    EXPECT_TRUE(near(picture().pixelColor(picture().width() / 4, picture().height() / 2), kLeftColour));
    EXPECT_TRUE(near(picture().pixelColor(picture().width() * 3 / 4, picture().height() / 2), kRightColour));
}

TEST_F(ViewerTest, ZoomCommandsResizeThePictureBox) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("大.jpg"), QSize(1600, 1200)),
         writePhoto(QStringLiteral("小.jpg"), QSize(400, 300))});
    select(1);
    // The picture area's size is taken once and used for every expected box below.
    const QSize area = control<ui::Canvas>(window, "PicK_ShowMe")->size();

    viewer().zoomOut();
    viewer().zoomOut();
    // Two Outs from step 0 give step −2, a ratio of 0.6.
    EXPECT_EQ(viewer().zoom().step, -2);
    EXPECT_FALSE(viewer().zoom().keepZoom);
    EXPECT_EQ(zoomBar()->lbl_Zoom->text(), QStringLiteral("60%,"));
    // The box is the area scaled about its centre, as in ZoomRules.
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->geometry(), ui::displayBox(area, 0.6));
    EXPECT_TRUE(
        control<ui::Canvas>(window, "PicShowMe")->isVisibleTo(control<ui::Canvas>(window, "PicK_ShowMe")));
    // Once the zoom is done the transition copy is hidden and only the picture is visible.
    EXPECT_FALSE(transitionCopy()->isVisibleTo(control<ui::Canvas>(window, "PicK_ShowMe")));

    viewer().zoomActualSize();
    // Actual size shows "原大," instead of a percentage.
    EXPECT_EQ(zoomBar()->lbl_Zoom->text(), QStringLiteral("原大,"));
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->geometry(),
              ui::actualSizeBox(area, QSize(1600, 1200), window.screen()->geometry().size()));
    // The step left after actual size is the one for its ratio, so the next In or Out steps from
    // there.
    EXPECT_EQ(viewer().zoom().step, ui::actualSizeStep(QSize(1600, 1200), area));
    // The actual-size flag lasts only for its own display.
    EXPECT_FALSE(viewer().zoom().actualSize);

    // A plain selection starts fitted again.
    select(2);
    // A selection after actual size starts again at step 0, filling the area.
    EXPECT_EQ(viewer().zoom().step, 0);
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->geometry(), QRect(QPoint(0, 0), area));

    // After fit the zoom bar stays where it is for the next selection.
    viewer().zoomIn();
    // Fit after In sets keepZoom, so the next selection neither resets the step nor moves the bar.
    viewer().zoomFit();
    EXPECT_TRUE(viewer().zoom().keepZoom);
    zoomBar()->move(17, 0);
    select(1);
    // The bar keeps the place it was moved to by hand.
    EXPECT_EQ(zoomBar()->pos(), QPoint(17, 0));
    EXPECT_EQ(viewer().zoom().step, 0);

    // Clearing the working set forgets the zoom.
    set().clear();
    // Clearing the working set brings the zoom back to the default state.
    EXPECT_EQ(viewer().zoom(), ui::ZoomState{});
}

TEST_F(ViewerTest, ZoomBarSlidesInNearTheTopOfAPhoto) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("a.jpg"), QSize(200, 100)), writeFile(QStringLiteral("b.doc"), "doc")});
    ui::ZoomBar& bar = *zoomBar();
    // After selecting, the bar is hidden, centred across the area and placed its own height above
    // the top.
    select(1);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.pos(),
              QPoint((control<ui::Canvas>(window, "PicK_ShowMe")->width() - bar.width()) / 2, -bar.height()));

    // The mouse 5 px below the top of a photo's area shows the bar and starts its timer.
    QTest::mouseMove(control<ui::Canvas>(window, "PicK_ShowMe"), QPoint(50, 5));
    ASSERT_FALSE(bar.isHidden());
    EXPECT_TRUE(timerZoom().isActive());
    std::vector<int> tops;
    // Each tick moves the bar 5 px down. tick() returns false once the ticker has been stopped,
    // which ends the loop.
    while (timerZoom().tick())
        tops.push_back(bar.y());
    std::vector<int> expected;
    // For a bar 32 high the expected tops are −27, −22, −17, −12, −7, −2, then a last tick to
    // exactly 0.
    for (int top = -bar.height() + 5; top < 0; top += 5)
        expected.push_back(top);
    expected.push_back(0);
    EXPECT_EQ(tops, expected);

    // Moving below the bar hides it at once and puts it back above the top.
    QTest::mouseMove(control<ui::Canvas>(window, "PicK_ShowMe"), QPoint(50, bar.height() + 1));
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.y(), -bar.height());

    // Not for other kinds.
    select(2);
    // For an item that is not a photo the bar does not appear.
    QTest::mouseMove(control<ui::Canvas>(window, "PicK_ShowMe"), QPoint(60, 5));
    EXPECT_TRUE(bar.isHidden());

    // Its buttons run the commands.
    select(1);
    // The bar's Out button from step 0 gives step −1, which reads as "80%,".
    QTest::mouseClick(bar.button(ui::ZoomCommand::Out), Qt::LeftButton);
    EXPECT_EQ(bar.lbl_Zoom->text(), QStringLiteral("80%,"));
}

TEST_F(ViewerTest, DraggingMovesThePicture) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("a.jpg"), QSize(200, 100))});
    select(1);
    // Starting position after the display, used to measure the drag.
    const QPoint start = control<ui::Canvas>(window, "PicShowMe")->pos();
    QTest::mousePress(control<ui::Canvas>(window, "PicShowMe"), Qt::LeftButton, {}, QPoint(100, 100));
    // The move event is built by hand so that it carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90),
                     control<ui::Canvas>(window, "PicShowMe")->mapToGlobal(QPointF(130, 90)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control<ui::Canvas>(window, "PicShowMe"), &move);
    QTest::mouseRelease(control<ui::Canvas>(window, "PicShowMe"), Qt::LeftButton, {}, QPoint(130, 90));
    // The picture moves by the drag, (130 − 100, 90 − 100) = (30, −10).
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->pos(), start + QPoint(30, -10));
    // The next display puts it back.
    viewer().showSelectedItem();
    // Any redisplay puts the picture back at its display position.
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->pos(), start);
}

TEST_F(ViewerTest, OpeningHandsOtherFilesToTheDesktop) {
    startViewer();
    const QString doc = writeFile(QStringLiteral("合同.doc"), "doc");
    const QString album = makeAlbum(QStringLiteral("箱.alb"), {writeFile(QStringLiteral("表格.xls"), "xls")},
                                    QStringLiteral("pw"));
    // Item 1 is the document, 2 the photo, 3 the lyrics, and 4 the album's .xls member.
    add({doc, writePhoto(QStringLiteral("a.jpg"), QSize(20, 10)),
         writeFile(QStringLiteral("a.lrc"), "[00:01]x")});
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 4);

    // The double-click opens; the tick stays as the user set it, both ways.
    for (const bool ticked : {true, false}) {
        // The loop runs with the item ticked and unticked to show that opening does not change the
        // tick.
        select(1);
        set().setTicked(1, ticked);
        viewer().openSelectedItem();
        EXPECT_EQ(opened_.constLast(), doc);
        EXPECT_EQ(set().item(1).ticked, ticked);
    }
    // Leaves only the document in the list, so the album copy is opened_[1].
    opened_ = {doc};

    // Photos and lyrics are not opened.
    viewer().openItem(1);
    // openItem takes a 0-based row: rows 1 and 2 are the photo and the lyrics, and neither reaches
    // the desktop.
    viewer().openItem(2);
    EXPECT_EQ(opened_.size(), 1);

    // An album member is opened from a copy named with the run stamp, in a folder of this run
    // that only the user can enter.
    viewer().openItem(3);
    const QString copy = opened_.value(1);
    // The copy's name is the member's name, the run stamp, and the suffix again, as in
    // runCopyName.
    EXPECT_TRUE(
        copy.endsWith(u'/' + QStringLiteral("表格.xls") + context_->runStamp() + QStringLiteral(".xls")));
    // The copy holds the member's bytes, read out of the password album.
    EXPECT_EQ(readAll(copy), QByteArray("xls"));
    const QString copyFolder = QFileInfo(copy).path();
    // The copy sits under this run's private copies folder and not in the settings folder.
    EXPECT_TRUE(copyFolder.startsWith(context_->folders().privateCopies()));
    EXPECT_FALSE(QFileInfo::exists(settingsFolder() + QStringLiteral("表格.xls")));
    // The mask covers the owner, group and other bits of QFile's permission flags and leaves out
    // the user bits.
    constexpr auto kPermissionBits = QFile::Permissions(0x7077);
    // The folder is rwx for its owner only, and the file is read-write for its owner only.
    EXPECT_EQ(QFileInfo(copyFolder).permissions() & kPermissionBits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(copy).permissions() & kPermissionBits, QFile::ReadOwner | QFile::WriteOwner);

    // The desktop now reports failure, so opening the document raises a critical message.
    openerWorks_ = false;
    viewer().openItem(0);
    ASSERT_FALSE(prompts_.messages().empty());
    EXPECT_EQ(
        prompts_.messages().back(),
        (FakePrompts::Entry{Kind::Critical, QStringLiteral("打开文件时出错，请稍后重试！"), QString()}));

    // Clearing the working set deletes the copy; ending the program, the run's folder.
    window_->CSH();
    // Clearing the working set deletes the copies it made, but the run's folder stays.
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(copyFolder));
    // Answers yes to the next prompt, so exitProgram goes ahead, and ending the program removes
    // the run's folder.
    prompts_.answerNext(true);
    window_->exitProgram();
    ASSERT_TRUE(window_->isExiting());
    EXPECT_FALSE(QFileInfo::exists(copyFolder));
}

TEST_F(ViewerTest, OneItemLeavesTheListByDeleteOrTheContextMenu) {
    ui::FrmMain& window = startViewer();
    const QStringList paths{writePhoto(QStringLiteral("a.jpg"), QSize(40, 30)),
                            writeFile(QStringLiteral("b.mp3"), "ID3"),
                            writePhoto(QStringLiteral("c.jpg"), QSize(30, 40))};
    add(paths);
    set().setRecord(3, workset::Record::Note, QStringLiteral("第三张"));
    set().setCurrentSongRow(2);
    auto* list = control<QListWidget>(window, "List_LST");
    // The thumbnails are counted by object name, to see one of them go with its row.
    const int thumbnails = int(window.findChildren<ui::Canvas*>(QStringLiteral("PicSltA")).size());
    list->setFocus();
    // Item 1, a.jpg, is selected and the list has the focus, so Delete acts on row 0.
    select(1);

    // Removes the row from the list only.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(set().count(), 2);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("(音乐)b.mp3"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("(30*40)c.jpg"));
    EXPECT_EQ(int(window.findChildren<ui::Canvas*>(QStringLiteral("PicSltA")).size()), thumbnails - 1);
    // The records of the later items move up by one: the third item's note is now item 2's, and
    // slot 3 is emptied.
    EXPECT_EQ(set().record(2, workset::Record::Note), QStringLiteral("第三张"));
    EXPECT_EQ(set().record(3, workset::Record::Note), QString());
    EXPECT_EQ(set().record(3, workset::Record::Folder), QString());
    // The current song row follows its song up from 2 to 1.
    EXPECT_EQ(set().currentSongRow(), 1);
    // The item that took its place is selected and shown.
    EXPECT_EQ(list->currentRow(), 0);
    // The item now in row 0, the song, is selected and shown.
    EXPECT_EQ(window.shownPanel().lines.front().text, QStringLiteral("(音乐)b.mp3"));

    // The context menu of a row.
    select(2);
    // The row's context-menu action is looked up by object name.
    auto* remove = window.findChild<QAction*>(QStringLiteral("mRemoveRow"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("从清单中移除"));
    // Removes the selected item 2, c.jpg.
    remove->trigger();
    ASSERT_EQ(set().count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("(音乐)b.mp3"));
    // The song stays in row 1 because the row removed was after it.
    EXPECT_EQ(set().currentSongRow(), 1);
    EXPECT_EQ(set().record(1, workset::Record::Note), QString());
    remove->trigger();
    // Removing the last item empties the set and resets the song row to 0.
    EXPECT_TRUE(set().isEmpty());
    EXPECT_EQ(set().currentSongRow(), 0);
    // Never from disk.
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(ViewerTest, TheNextAndPreviousPhotosAreDecodedAheadAndAChangedFileIsDecodedAnew) {
    startViewer();
    const QString first = writePhoto(QStringLiteral("1.jpg"), QSize(400, 300));
    const QString song = writeFile(QStringLiteral("歌.mp3"), "ID3");
    const QString second = writePhoto(QStringLiteral("2.jpg"), QSize(300, 400));
    const QString third = writePhoto(QStringLiteral("3.jpg"), QSize(400, 300));
    // Item 2 is a song, so it sits between the photos and must be skipped when photos are decoded
    // ahead.
    add({first, song, second, third});

    select(3);
    // Waits for the decodes started by the selection to finish.
    viewer().settlePictures();
    // The slideshow's next (3.jpg) and the previous photo (1.jpg); never the song.
    EXPECT_EQ(viewer().prefetchedPaths(), (QStringList{third, first}));
    // Item 4, 3.jpg, was decoded ahead, which counts as one hit.
    select(4);
    EXPECT_EQ(viewer().prefetchHits(), 1);
    EXPECT_EQ(set().lastPictureSize(), QSize(400, 300));
    const QImage shown = picture();
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 4, shown.height() / 2), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(3 * shown.width() / 4, shown.height() / 2), kRightColour));
    // From the last photo the slideshow wraps to the first; the previous, 2.jpg, was shown just
    // before and is still there: it is not decoded again.
    viewer().settlePictures();
    // From item 4 only the wrapped-round first photo is new. The previous photo, 2.jpg, was shown
    // just before and is still held.
    EXPECT_EQ(viewer().prefetchedPaths(), QStringList{first});

    // 2.jpg replaced on disk meanwhile: what was decoded ahead is not shown.
    writePhoto(QStringLiteral("2.jpg"), QSize(200, 100));
    // The file time is set 30 seconds ahead, so the rewrite is seen as a change even if both
    // writes fell in the same clock tick.
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
    file.close();
    select(3);
    // The hit count does not change, so the copy decoded before the change was not used.
    EXPECT_EQ(viewer().prefetchHits(), 1);
    // The new 200 × 100 picture is the one measured.
    EXPECT_EQ(set().lastPictureSize(), QSize(200, 100));
    // Back to 3.jpg, shown before and kept: drawn without decoding it again.
    select(4);
    // 3.jpg, shown before and kept, is drawn from the kept picture, which counts as a hit.
    EXPECT_EQ(viewer().prefetchHits(), 2);
    EXPECT_FALSE(viewer().awaitingShownPhoto());
}

TEST_F(ViewerTest, TheShownPhotoArrivesAfterItsNameUnlessSomethingElseIsShownFirst) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("海边.jpg"), QSize(640, 480)),
         writeFile(QStringLiteral("夜曲.mp3"), "ID3"),
         writePhoto(QStringLiteral("山.jpg"), QSize(480, 640))});
    const auto shown = [&window] { return control<ui::Canvas>(window, "PicShowMe")->image(); };
    // Samples the middle row at a fraction x of the width.
    const auto photoAt = [](const QImage& image, double x) {
        return image.pixelColor(int(image.width() * x), image.height() / 2);
    };

    // Decoded on a worker: the name is there at once, the photo when it arrives.
    select(1);
    // Right after selecting, the photo is still being decoded, so red is not yet at a quarter of
    // the width.
    EXPECT_TRUE(viewer().awaitingShownPhoto());
    EXPECT_FALSE(near(photoAt(shown(), 0.25), kLeftColour));
    viewer().settlePictures();
    EXPECT_FALSE(viewer().awaitingShownPhoto());
    EXPECT_TRUE(near(photoAt(shown(), 0.25), kLeftColour));
    EXPECT_TRUE(near(photoAt(shown(), 0.75), kRightColour));

    // The song's panel shown before the photo arrived stays.
    select(3);
    // Selecting the song before 山.jpg arrives shows the song's panel.
    select(2);
    viewer().settlePictures();
    // After the decode finishes, the canvas still shows the song's panel, so a late photo does not
    // replace what was shown after it.
    EXPECT_EQ(shown().convertToFormat(QImage::Format_RGB32),
              window.shownPanel().image.convertToFormat(QImage::Format_RGB32));
}

// The picture area's decode serves the strip too: each photo is decoded once, shown or decoded
// ahead, and its thumbnail is made from that picture.
TEST_F(ViewerTest, APhotoIsDecodedOnceForThePictureAndItsThumbnail) {
    startViewer();
    const QStringList photos{writePhoto(QStringLiteral("海边.jpg"), QSize(640, 480)),
                             writePhoto(QStringLiteral("山.jpg"), QSize(480, 640))};
    // The decode counter covers the whole process, so only the difference is checked.
    const std::uint64_t before = imaging::picturesDecoded();
    add(photos);
    select(1);
    viewer().settlePictures();
    auto& strip = controller<ui::WorksetView>(*window_);
    // Waits for the thumbnails before counting.
    strip.settleThumbnails();
    // Two photos, two decodes: their thumbnails reuse the pictures decoded for display or decoded
    // ahead.
    EXPECT_EQ(imaging::picturesDecoded() - before, 2u);
    for (int n = 1; n <= 2; ++n) {
        const QImage thumbnail = strip.thumbnail(n)->image();
        // Sampled at 30% and 70% of the thumbnail's width, in its red and blue halves.
        EXPECT_TRUE(
            near(thumbnail.pixelColor(thumbnail.width() * 3 / 10, thumbnail.height() / 2), kLeftColour))
            << n;
        EXPECT_TRUE(
            near(thumbnail.pixelColor(thumbnail.width() * 7 / 10, thumbnail.height() / 2), kRightColour))
            << n;
    }
}

TEST_F(ViewerTest, APasswordAlbumsPhotosArriveAndTheNextIsDecodedAheadInMemory) {
    startViewer();
    const QString album = makeAlbum(QStringLiteral("秘密.alb"),
                                    {writePhoto(QStringLiteral("一.jpg"), QSize(320, 240)),
                                     writePhoto(QStringLiteral("二.jpg"), QSize(240, 320)),
                                     writePhoto(QStringLiteral("三.jpg"), QSize(320, 240))},
                                    QStringLiteral("芝麻开门"));
    // Lists the files folder before loading, to show later that nothing was added to it.
    const QStringList before = QDir(files_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 3);
    // After loading, the first member is shown and the decodes are allowed to finish.
    viewer().settlePictures();

    // Shown first: the next member (2) was decoded ahead; 3 was not.
    select(3);
    // Member 3 was not decoded ahead, so it is still on its way.
    EXPECT_TRUE(viewer().awaitingShownPhoto());
    const QImage shown = picture(); // once it has arrived
    EXPECT_FALSE(viewer().awaitingShownPhoto());
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2 - 20, shown.height() / 2), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2 + 20, shown.height() / 2), kRightColour));
    // The slideshow's next (wrapping to 1, shown before and kept) and the previous (2), known by
    // album and member.
    EXPECT_EQ(viewer().prefetchedPaths(), QStringList{album + u"\n2"});

    // The hit count is taken here, to see the next selection add exactly one hit.
    const int hits = viewer().prefetchHits();
    select(2);
    // Member 2 was decoded ahead in memory, so it is drawn at once.
    EXPECT_FALSE(viewer().awaitingShownPhoto()); // decoded ahead: drawn at once
    EXPECT_EQ(viewer().prefetchHits(), hits + 1);
    const QImage next = control<ui::Canvas>(*window_, "PicShowMe")->image();
    EXPECT_TRUE(near(next.pixelColor(next.width() / 2 - 10, next.height() / 2), kLeftColour));
    EXPECT_TRUE(near(next.pixelColor(next.width() / 2 + 10, next.height() / 2), kRightColour));
    // Nothing of the album was written anywhere.
    EXPECT_EQ(QDir(files_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}
