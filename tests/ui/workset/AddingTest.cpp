/*
 * Tests adding files to the workset from four sources: the file dialog, single paths, playlist
 * lines and drag-and-drop. Each test starts the window with `start`, feeds files through `view()`
 * or the toolbar, then checks three things together. These are the list rows and their ticks, the
 * item records kept by `set()`, and the pixels of each 97 × 97 thumbnail. The dialog is answered
 * by `prompts_`, which is loaded with `chooseFilesNext` or `cancelNextFiles` before the call that
 * opens it and keeps every request for later checks. The last folder used is read back from the
 * settings key `上次目录`.
 */
#include "WorksetFixture.h"

#include "ui/workset/ThumbnailPainter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

using Kind = workset::ItemKind;

// A plain fixture alias, so that every test here shares the `WorksetTest` setup under the name
// `Adding`.
class Adding : public WorksetTest {};

} // namespace

// Twelve files cover every kind the list tells apart: photos, songs, lyrics and other files,
// upper-case and missing extensions, an unreadable JPEG and a rotated photo. Only the first nine
// get a drawn thumbnail.
TEST_F(Adding, TwelveFilesThroughTheDialogGiveTickedRowsAndNineDrawnThumbnails) {
    const struct {
        QString path;
        const char* rowText;
        Kind kind;
    } files[] = {
        {photo(QStringLiteral("a)b.jpg"), {640, 480}), "(640*480)a)b.jpg", Kind::Photo},
        {photo(QStringLiteral("PIC.JPG"), {300, 400}), "(300*400)PIC.JPG", Kind::Photo},
        {file(QStringLiteral("夜曲.mp3")), "(音乐)夜曲.mp3", Kind::Music},
        {file(QStringLiteral("song.MP3")), "(音乐)song.MP3", Kind::Music},
        {file(QStringLiteral("夜曲.lrc")), "(歌词)夜曲.lrc", Kind::Lyrics},
        {file(QStringLiteral("合同.doc")), "(文件)合同.doc", Kind::Other},
        {photo(QStringLiteral("pic.jpeg"), {20, 20}), "(20*20)pic.jpeg", Kind::Photo},
        {file(QStringLiteral("合同")), "(文件)合同", Kind::Other},
        {photo(QStringLiteral("x.bmp"), {40, 30}), "(40*30)x.bmp", Kind::Photo},
        {file(QStringLiteral("broken.jpg")), "(0*0)broken.jpg", Kind::Photo},
        {photo(QStringLiteral("big.jpg"), {800, 600}), "(800*600)big.jpg", Kind::Photo},
        {turnedPhoto(QStringLiteral("turned.jpg"), {40, 20}, 6), "(20*40)turned.jpg", Kind::Photo},
    };
    // The window is started before the answer is queued, so the only file request recorded is the
    // one made by `addThroughDialog`.
    start(QStringLiteral("A"));
    QStringList chosen;
    for (const auto& f : files)
        chosen.append(f.path);
    prompts_.chooseFilesNext(chosen);

    {
        // What the dialog draws, without the display of the selected row that follows it.
        const QSignalBlocker noDisplay(control<QListWidget>(*window_, "List_LST"));
        // `addThroughDialog` returns the folder of the chosen files, which is the fixture's
        // `files_` folder.
        EXPECT_EQ(view().addThroughDialog(), files_.path());
    }

    ASSERT_EQ(set().count(), 12);
    // Items are numbered from 1, while list rows and `originIndex` count from 0, hence the `n - 1`
    // on both.
    for (int n = 1; n <= 12; ++n) {
        const auto& f = files[n - 1];
        SCOPED_TRACE(f.rowText);
        EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->item(n - 1)->text(),
                  QString::fromUtf8(f.rowText));
        EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->item(n - 1)->checkState(), Qt::Checked);
        EXPECT_EQ(set().kind(n), f.kind);
        // Files added from disk record their folder both as the item's source and in its Folder
        // record.
        EXPECT_EQ(set().item(n).source, folder());
        EXPECT_EQ(set().item(n).originIndex, n - 1);
        EXPECT_EQ(record(n, Record::Folder), folder());
        // Only the first nine items are drawn at once; items 10 to 12 keep an empty Thumbnail
        // record until they are refreshed.
        EXPECT_EQ(record(n, Record::Thumbnail), n <= 9 ? QStringLiteral("Y") : QString());
        ASSERT_NE(thumb(n), nullptr);
        EXPECT_EQ(thumb(n)->size(), QSize(97, 97));
        EXPECT_TRUE(thumb(n)->isVisible());
        // Every thumbnail carries its name at the bottom.
        EXPECT_GT(inkIn(n, {0, 97 - 20, 97, 15}), 0);
    }
    // The dialog selects the first row it added; here the list was empty, so that is row 0.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 0); // the first new row
    EXPECT_FALSE(window_->isBusy());
    EXPECT_FALSE(set().listClickSuppressed());
    // After several files, the stored last folder is the one `addThroughDialog` returned.
    EXPECT_EQ(settings().read(u"Default", u"上次目录"), files_.path());

    // Drawn: the photo fills the thumbnail's width; the icon of a song is in its middle.
    EXPECT_TRUE(near(pixel(1, {48, 48}), Qt::red));
    // 640 × 480 scaled to width 97 is about 72.75 pixels high, which leaves roughly 12 white rows
    // above and below. Row 5 therefore falls in the upper band.
    EXPECT_EQ(pixel(1, {48, 5}), QColor(Qt::white)); // 640 × 480 leaves bands above and below
    EXPECT_GT(inkIn(3, {30, 30, 37, 37}), 0);
    // Pending: only "点此刷新小图" and the name; the photo is measured, not drawn.
    EXPECT_GT(inkIn(11, {0, 37, 97, 12}), 0);
    // Item 11 is pending: its centre-top is blank and its top 30 rows carry no ink, but a text
    // line runs across rows 37 to 48.
    EXPECT_EQ(pixel(11, {48, 20}), QColor(Qt::white));
    EXPECT_EQ(inkIn(11, {0, 0, 97, 30}), 0);

    // The request: several files, the supported ones shown, from the documents folder.
    ASSERT_EQ(prompts_.fileRequests().size(), 1u);
    // `front()` is taken because exactly one request was made.
    const ui::FileDialogRequest& request = prompts_.fileRequests().front();
    EXPECT_EQ(request.title, QStringLiteral("请选一或者多个照片(音乐)..."));
    EXPECT_TRUE(request.multiple);
    // Any file can be chosen (the file safe takes every kind); the supported ones are preselected.
    const QString supported = QStringLiteral("*.mp3;*.flac;*.ogg;*.oga;*.opus;*.m4a;*.wav;*.lrc;*.jpg;*.jpeg;"
                                             "*.png;*.bmp;*.heic;*.heif;*.avif;*.webp;*.tif;*.tiff");
    // The first filter accepts everything, and the second lists the supported extensions both in
    // its label and as its pattern.
    EXPECT_EQ(request.filters, (QList<ui::FileFilter>{{QStringLiteral("所有文件(*.*)"), QStringLiteral("*")},
                                                      {u"支持的音画文件(" + supported + u')', supported}}));
    // Index 1 preselects the second filter, the supported files.
    EXPECT_EQ(request.selectedFilter, 1);
    // `fileDialogFilters` turns each filter into "label (patterns)", with the semicolons of the
    // pattern replaced by spaces.
    EXPECT_EQ(ui::fileDialogFilters(request),
              (QStringList{
                  QStringLiteral("所有文件(*.*) (*)"),
                  u"支持的音画文件(" + supported +
                      u") (*.mp3 *.flac *.ogg *.oga *.opus *.m4a *.wav *.lrc *.jpg *.jpeg *.png *.bmp *.heic "
                      u"*.heif *.avif *.webp *.tif *.tiff)"}));
    EXPECT_EQ(ui::selectedFileDialogFilter(request), ui::fileDialogFilters(request).at(1));
    // With no folder given and no last folder stored, the dialog starts in the documents folder.
    EXPECT_EQ(request.startFolder, context_->folders().documents());
}

// The start folder follows a fixed order: a folder passed by the caller wins, else the stored last
// folder.
TEST_F(Adding, TheDialogStartsInTheGivenFolderElseTheLastOne) {
    start(QStringLiteral("B"));
    // The stored last folder is written before any request, so only the case without a given
    // folder can pick it up.
    settings().write(u"Default", u"上次目录", u"/上次/");
    const struct {
        QString given;
        QString expected;
    } cases[] = {{QStringLiteral("/给的/"), QStringLiteral("/给的/")}, {QString(), QStringLiteral("/上次/")}};
    for (const auto& c : cases) {
        prompts_.cancelNextFiles();
        // A cancelled dialog returns an empty string.
        EXPECT_EQ(view().addThroughDialog(QString(), c.given), QString());
        EXPECT_EQ(prompts_.fileRequests().back().startFolder, c.expected);
    }
    // A filter of the caller's own replaces the program's.
    prompts_.cancelNextFiles();
    view().addThroughDialog(QStringLiteral("*.jpg"));
    // A caller's own filter becomes the single, unlabelled entry of the filter list.
    EXPECT_EQ(prompts_.fileRequests().back().filters,
              (QList<ui::FileFilter>{{QString(), QStringLiteral("*.jpg")}}));
    EXPECT_EQ(set().count(), 0); // cancelled: nothing added
}

// One file through the toolbar button is added after an existing row and becomes the selection.
TEST_F(Adding, OneFileFromTheDialogIsAddedAsOnePathAndShown) {
    start(QStringLiteral("A"));
    view().addPath(file(QStringLiteral("先.doc")));
    const QString chosen = photo(QStringLiteral("海边.jpg"), {400, 300});
    prompts_.chooseFilesNext({chosen});
    window_->pressToolbarZone(ui::ZoneAddFiles);
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("(文件)先.doc"), QStringLiteral("(400*300)海边.jpg")}));
    // Row 1 is the new photo, after the `.doc` added first.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
    // A single file keeps the folder with its closing "/".
    EXPECT_EQ(settings().read(u"Default", u"上次目录"), folder());
}

// With an item already shown, adding several files moves the selection to the first new row and
// displays it.
TEST_F(Adding, SeveralFilesFromTheDialogSelectAndShowTheFirstNewRow) {
    start(QStringLiteral("B"));
    view().addPath(photo(QStringLiteral("先.jpg"), {40, 30}, Qt::blue));
    view().selectItem(1);
    // The blue photo is shown first, so the later green check proves the display changed.
    ASSERT_TRUE(near(shownPicture().pixelColor(shownPicture().rect().center()), Qt::blue));
    prompts_.chooseFilesNext(
        {photo(QStringLiteral("绿.jpg"), {40, 30}, Qt::green), file(QStringLiteral("歌.mp3"))});
    window_->pressToolbarZone(ui::ZoneAddFiles);
    // Row 1 is the green photo, the first of the two files added.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
    const QImage shown = shownPicture();
    EXPECT_TRUE(near(shown.pixelColor(shown.rect().center()), Qt::green));
}

// `addPath` draws the thumbnail straight away even past the ninth item, unlike the dialog and
// playlist routes.
TEST_F(Adding, APathIsDrawnAtOnceWhateverItsNumber) {
    start(QStringLiteral("A"));
    const QString song = file(QStringLiteral("歌.mp3"));
    for (int i = 0; i < 19; ++i)
        view().addPath(song);
    view().addPath(photo(QStringLiteral("二十.jpg"), {40, 30}, Qt::green));
    // A bare name without a folder is not added, so the count stays at 20.
    view().addPath(QStringLiteral("没有目录.jpg")); // no folder part: ignored
    ASSERT_EQ(set().count(), 20);
    EXPECT_EQ(rowTexts().last(), QStringLiteral("(40*30)二十.jpg"));
    EXPECT_TRUE(near(pixel(20, {48, 48}), Qt::green)); // enlarged to the thumbnail's width
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(record(n, Record::Thumbnail), QStringLiteral("Y")) << n;
    // Adding by path leaves the selection untouched, so no row is current.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), -1);
    // The size of the last photo added is remembered, here 40 × 30.
    EXPECT_EQ(set().lastPictureSize(), QSize(40, 30));
}

// Playlist lines become music items whatever their extension, with `.wav` included. They follow
// the same nine-drawn limit as the dialog.
TEST_F(Adding, PlaylistLinesAreSongsWithThumbnailsDeferredFromTheTenth) {
    start(QStringLiteral("A"));
    for (int i = 1; i <= 10; ++i)
        view().addPlaylistLine(folder(), QStringLiteral("第%1首.mp3").arg(i));
    view().addPlaylistLine(folder(), QStringLiteral("其实是.wav"));
    ASSERT_EQ(set().count(), 11);
    EXPECT_EQ(rowTexts().first(), QStringLiteral("(音乐)第1首.mp3"));
    EXPECT_EQ(rowTexts().last(), QStringLiteral("(音乐)其实是.wav"));
    EXPECT_EQ(record(9, Record::Thumbnail), QStringLiteral("Y"));
    // The tenth line is pending yet still records its folder.
    EXPECT_EQ(record(10, Record::Thumbnail), QString());
    EXPECT_EQ(record(10, Record::Folder), folder());
    // A pending song still shows its music icon in the middle of the thumbnail.
    EXPECT_GT(inkIn(10, {30, 30, 37, 37}), 0); // the music icon
}

// Drops on the list's viewport add photos, while album files are passed on through
// `openAlbumRequested` and never become rows.
TEST_F(Adding, DropsOnTheListAddFilesAndHandAlbumsToTheOpener) {
    start(QStringLiteral("B"));
    QSignalSpy albums(&view(), &ui::WorksetView::openAlbumRequested);
    const QString first = photo(QStringLiteral("1.jpg"), {20, 10});
    const QString second = photo(QStringLiteral("2.JPG"), {10, 20});
    // The album file need not exist; only its upper-case extension is matched for the hand-off.
    const QString album = files_.filePath(QStringLiteral("没有的.ALB"));
    QWidget* target = control<QListWidget>(*window_, "List_LST")->viewport();
    const QPoint at = target->rect().center();

    const auto none = std::make_unique<QMimeData>();
    none->setText(QStringLiteral("只是文字"));
    // A drag that carries only text is refused at enter.
    QDragEnterEvent refused(at, Qt::CopyAction | Qt::MoveAction, none.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &refused);
    EXPECT_FALSE(refused.isAccepted());

    const auto data = filesData({first, album, second});
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Although copy and move are both offered, the list takes the drop as a copy.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("(20*10)1.jpg"), QStringLiteral("(10*20)2.JPG")}));
    ASSERT_EQ(albums.count(), 1);
    EXPECT_EQ(albums[0][0].toString(), album);
    // Dropped files are added without a selection.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), -1);
}

// Ticks stay in step both ways between the list's check boxes and the set. `CSH` empties the set,
// the list and the current song, leaving a single `PicSltA` canvas.
TEST_F(Adding, TicksGoBothWaysAndClearingEmptiesEverything) {
    start(QStringLiteral("A"));
    view().addPath(file(QStringLiteral("a.doc")));
    view().addPath(file(QStringLiteral("b.mp3")));
    // Unticking row 1 in the widget clears the tick of item 2.
    control<QListWidget>(*window_, "List_LST")->item(1)->setCheckState(Qt::Unchecked); // the user unticks
    EXPECT_FALSE(set().item(2).ticked);
    set().setTicked(1, false);
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->item(0)->checkState(), Qt::Unchecked);

    set().setCurrentSongRow(2);
    window_->CSH();
    EXPECT_EQ(set().count(), 0);
    EXPECT_EQ(set().currentSongRow(), 0);
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->count(), 0);
    EXPECT_EQ(controls<ui::Canvas>(*window_, "PicSltA").size(), 1u);
    // A new start numbers from 1 again, with the strip from its start.
    view().addPath(file(QStringLiteral("c.doc")));
    // After clearing, the first thumbnail sits right after the `CmdLeft` button, at the start of
    // the strip.
    EXPECT_EQ(thumb(1)->x(), control<QPushButton>(*window_, "CmdLeft")->width());
    EXPECT_EQ(set().item(1).originIndex, 0);
}

// Each song format draws its own label in the icon, and `songFormatLabel` maps extensions to those
// labels.
TEST_F(Adding, ASongsThumbnailNamesItsFormat) {
    start(QStringLiteral("A"));
    // Not real songs: no cover comes, the icon stays.
    const QStringList names{"a.mp3", "b.flac", "c.ogg", "d.opus", "e.wav", "f.m4a"};
    for (const QString& name : names)
        view().addPath(file(name));
    view().settleThumbnails();
    // The band across the bottom of the icon, centred in the box as the icon is.
    const auto band = [this](int n) {
        // Coordinates are scaled by the image's device pixel ratio, so the crop matches on
        // high-density screens.
        const QImage& image = thumb(n)->image();
        const qreal ratio = image.devicePixelRatio();
        const QSize box = thumb(n)->size();
        // The 48-pixel icon is centred in the box. For a 97-pixel box its corner is at 24.5, so
        // the band starts at (29.5, 54.5) and spans 30 × 10.
        const QPointF corner((box.width() - 48) / 2.0 + 5, (box.height() - 48) / 2.0 + 30);
        return image.copy(QRectF(corner * ratio, QSizeF(30, 10) * ratio).toRect());
    };
    QList<QImage> bands;
    for (int n = 1; n <= names.size(); ++n) {
        const QImage seen = band(n);
        // Each band is compared with every earlier one, so any two formats that draw alike fail
        // with both names.
        for (int k = 0; k < bands.size(); ++k)
            EXPECT_NE(seen, bands[k])
                << names[n - 1].toStdString() << " looks like " << names[k].toStdString();
        bands.append(seen);
    }

    struct Case {
        const char* name;
        const char* label;
    };
    // `.oga` shares the OGG label; lyrics and a name with no extension get no label.
    for (const Case c : {Case{"夜曲.mp3", "MP3"}, Case{"x.FLAC", "FLAC"}, Case{"x.ogg", "OGG"},
                         Case{"x.oga", "OGG"}, Case{"x.opus", "OPUS"}, Case{"x.m4a", "M4A"},
                         Case{"x.wav", "WAV"}, Case{"x.lrc", ""}, Case{"mp3", ""}})
        EXPECT_EQ(ui::songFormatLabel(QString::fromUtf8(c.name)), QString::fromUtf8(c.label)) << c.name;
}
