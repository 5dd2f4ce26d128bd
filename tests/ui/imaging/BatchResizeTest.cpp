/*
 * Runs the batch resize operation against a real main window fixture and checks what it writes.
 * The tests fill the window's working set with rows that point at photos written to a temporary
 * folder or at members of albums built from generated images. They then start a resize with a
 * maximum side, either through ui::ChgPicSize or the menu command. Afterwards they compare the
 * report, the files in the output folder, each copy's decoded size and centre colour, and the
 * prompts recorded by the fake prompt service. Every source picture is one solid colour, so a copy
 * can be matched to its source by colour alone, within a tolerance loose enough for JPEG loss.
 * Sources are read byte for byte before and after to show they were not touched.
 */
#include "support/AlbumMaking.h"
#include "support/PhotoMaking.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/MainWindowFixture.h"

#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/album/Keyring.h"
#include "core/tasks/BackgroundTask.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/WindowServices.h"
#include "ui/imaging/BatchResize.h"
#include "ui/imaging/FrmBeforeHB.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/shell/FrmJD.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace lyalbum;
using lyalbum::test::FakePrompts;

namespace {

// Each pair of these colours differs by far more than sameColour's tolerance of 24 in at least one
// channel. For example, kRed and kPurple differ by 130 in blue, so a re-encoded copy cannot be
// taken for the wrong source.
const QColor kRed(210, 30, 30);
const QColor kGreen(30, 170, 40);
const QColor kBlue(30, 40, 210);
const QColor kPurple(150, 40, 160);
const QColor kOrange(240, 140, 20);

// Encodes the filled image in memory in the given Qt format, passing 95 as quality. A failed
// encode is recorded as a test failure, but the bytes are still returned so the test carries on.
QByteArray pictureBytes(QSize size, QColor colour, const char* format = "jpeg") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 95));
    return bytes;
}

// An output file as the tests see it: its pixel size, and the colour at its centre, which stands
// for the whole of a solid-colour picture.
struct Copy {
    QSize size;
    QColor centre;
};

Copy readCopy(const QString& path) {
    QImageReader reader(path);
    // The format is read from the content, not the extension, so a copy named .jpg must really be
    // JPEG.
    EXPECT_EQ(reader.format(), "jpeg") << path.toStdString();
    const QImage image = reader.read();
    // An unreadable file yields an empty size and an invalid colour, so the caller's checks fail
    // instead of crashing.
    if (image.isNull())
        return {};
    return {image.size(), image.pixelColor(image.width() / 2, image.height() / 2)};
}

::testing::AssertionResult sameColour(QColor actual, QColor expected) {
    // Applied per channel. For example, a decoded centre of (222, 28, 35) still matches kRed (210,
    // 30, 30), because its largest difference is 12.
    const int tolerance = 24;
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    // Both colours are printed as #rrggbb names so a mismatch reads plainly in the log.
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// Every file below root, as paths relative to it, one a line (readable when a test fails).
std::string filesUnder(const QString& root) {
    QStringList files;
    // Hidden and system files are included, so a stray file left by the operation cannot slip past
    // a comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorting removes any dependence on directory iteration order, so the result can be compared
    // with lines().
    files.sort();
    return files.join(u'\n').toStdString();
}

// Takes the list by value so it sorts its own copy; the output has the same shape as filesUnder's,
// ready for EXPECT_EQ.
std::string lines(QStringList list) {
    list.sort();
    return list.join(u'\n').toStdString();
}

// One picture for an album under construction: its member name, its pixel size and the solid
// colour it is filled with.
struct MemberPicture {
    QString name;
    QSize size;
    QColor colour;
};

// Uses window_, context_, prompts_ and documents_ from MainWindowTest. Output lands under the
// context's data folder, apart from the sources in files_.
class BatchResizeTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // If the temporary folder is invalid, the ASSERT returns from SetUp before start() runs.
        ASSERT_TRUE(files_.isValid());
        start();
    }

    workset::WorkingSet& items() { return window_->workingSet(); }
    // Batch resize works on the window's items; the busy flag is the test's own.
    ui::BatchResizeParts parts() { return {*window_, items(), *context_, prompts_, busy_, state_}; }
    // ChgPicSize, with the window's event loop running until its report comes.
    ui::BatchResizeReport resize(int maxSide, const QString& typed) {
        // The report stays empty until the completion callback runs. qWaitFor pumps the event loop
        // for up to 60 seconds while waiting.
        std::optional<ui::BatchResizeReport> report;
        ui::ChgPicSize(parts(), maxSide, typed,
                       [&report](const ui::BatchResizeReport& done) { report = done; });
        // Just after the call, either the work is still under way or the report has already
        // arrived, for example when the operation stopped before starting.
        EXPECT_TRUE(busy_.isBusy() || report);
        EXPECT_TRUE(QTest::qWaitFor([&report] { return report.has_value(); }, 60000));
        EXPECT_FALSE(busy_.isBusy());
        // On a timeout a default report is returned, so the caller's expectations fail rather than
        // throwing.
        return report.value_or(ui::BatchResizeReport{});
    }

    // Answers as a program that has finished starting and has no music, slideshow or exit under
    // way.
    struct Running : ui::ProgramState {
        bool startupComplete() const override { return true; }
        bool musicPlaying() const override { return false; }
        bool slideshowRunning() const override { return false; }
        bool exiting() const override { return false; }
    } state_;

    QString writeFile(const QString& relative, const QByteArray& bytes) {
        // Creates any missing parent folders and returns the absolute path inside files_.
        const QString path = files_.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        test::writeAll(path, bytes);
        return path;
    }
    // The extension in relative and the encoding format are chosen separately, so tests can pair a
    // .PNG name with PNG bytes or a .doc name with picture bytes.
    QString writePhoto(const QString& relative, QSize size, QColor colour, const char* format = "jpeg") {
        return writeFile(relative, pictureBytes(size, colour, format));
    }

    // A file on disk joins the working set as the adding paths append it.
    void addFile(const QString& path, QSize size = {}, bool ticked = true) {
        const QFileInfo info(path);
        // The folder is stored with a trailing slash. The last field is the count before the
        // append, matching addAlbum's numbering. An empty size is used when the test does not care
        // about the row text's dimensions.
        items().append({workset::rowTextFor(info.fileName(), size), ticked, info.absolutePath() + u'/',
                        items().count()});
    }

    // Makes an album of the pictures in files_ and returns its path; with a password, its key
    // is kept in keyOut.
    QString makeAlbum(const QString& name, const QList<MemberPicture>& members, const QString& password = {},
                      album::AlbumKey* keyOut = nullptr) {
        // The album is built in a scratch folder that is deleted when sources goes out of scope.
        // That is why it is renamed into files_ before returning.
        QTemporaryDir sources;
        QList<test::MemberBytes> pictures;
        for (const MemberPicture& member : members)
            pictures.append({member.name, {}, pictureBytes(member.size, member.colour)});
        const QString path = test::makeAlbumOfBytes(sources.path(), name, pictures, password, keyOut);
        const QString target = files_.filePath(name);
        EXPECT_TRUE(QFile::rename(path, target));
        return target;
    }

    // The members join the working set as opening the album appends them.
    void addAlbum(const QString& albumPath, const QList<MemberPicture>& members) {
        // base is the item count before the first member. Every member shares one album source
        // built from it, and each member is numbered base + i in its row.
        const int base = items().count();
        for (int i = 0; i < members.size(); ++i)
            items().append({workset::rowTextFor(members[i].name, members[i].size), true,
                            workset::albumSource(base, albumPath), base + i});
    }

    // The data folder, then a fixed prefix, then the maximum exactly as typed, then a fixed suffix
    // and a slash. For example, "0100" and "100" name two different folders.
    QString outputFolder(const QString& typed = QStringLiteral("500")) const {
        return context_->folders().data() + QStringLiteral("20121030.091502_") + typed +
               QStringLiteral("像素/");
    }

    // The closing information prompt holds, in order, the ticked count, the written count and the
    // folder.
    FakePrompts::Entry finished(int ticked, int written, const QString& folder) const {
        return {FakePrompts::Kind::Information,
                QStringLiteral("您勾选了【%1】张照片中的【%2】张照片尺寸已成功改变，位于：\n%3")
                    .arg(ticked)
                    .arg(written)
                    .arg(folder),
                QStringLiteral("完成")};
    }

    QTemporaryDir files_;
    ui::BusyState busy_;
};

} // namespace

// Eleven rows are ticked, counting the missing, music, lyrics, document and broken files. Only the
// six decodable photos are written.
TEST_F(BatchResizeTest, WritesCopiesOfTheTickedPhotosOnly) {
    const QString red = writePhoto("a/red.jpg", {400, 300}, kRed);
    addFile(red, {400, 300});
    const QString small = writePhoto("a/small.bmp", {100, 80}, kGreen, "bmp"); // within: copied unchanged
    addFile(small, {100, 80});
    addFile(writePhoto("a/phone.jpeg", {400, 300}, kGreen), {400, 300});    // photos of phones
    addFile(writePhoto("a/shot.PNG", {300, 400}, kRed, "png"), {300, 400}); // and screenshots
    addFile(writePhoto("a/unticked.jpg", {400, 300}, kOrange), {400, 300}, false);
    const QString gone = writePhoto("a/gone.jpg", {400, 300}, kOrange);
    addFile(gone, {400, 300});
    // The row is added first and the file removed afterwards, so the row points at a path that no
    // longer exists.
    QFile::remove(gone);
    // Ticked music, lyrics and other files are passed over by their kind, even when their bytes
    // would decode as a picture; a photo that does not decode is no success either.
    addFile(writeFile("a/song.mp3", pictureBytes({64, 64}, kOrange)));
    addFile(writeFile("a/words.lrc", pictureBytes({64, 64}, kOrange)));
    addFile(writeFile("a/picture.doc", pictureBytes({64, 64}, kOrange, "png")));
    addFile(writeFile("a/broken.jpg", "这不是图片"));
    const QList<MemberPicture> members{{QStringLiteral("蓝色.jpg"), {300, 400}, kBlue},
                                       {QStringLiteral("小绿.jpg"), {200, 120}, kGreen}};
    const QString albumPath = makeAlbum(QStringLiteral("plain.alb"), members);
    addAlbum(albumPath, members);
    const QByteArray redBytes = test::readAll(red);
    const QByteArray albumBytes = test::readAll(albumPath);
    const auto openedAlbum = album::openAlbum(albumPath, nullptr);
    ASSERT_TRUE(openedAlbum.ok());
    // Member 2 is the second picture, 小绿.jpg. Its bytes are kept to check that its copy is
    // identical.
    const QByteArray smallMember = album::readMember(albumPath, openedAlbum.value(), 2, nullptr).value();

    // With a maximum of 200, a 400×300 photo scales by 200/400 to 200×150, and 300×400 becomes
    // 150×200. The 100×80 and 200×120 pictures already fit.
    const ui::BatchResizeReport report = resize(200, QStringLiteral("200"));

    const QString folder = outputFolder(QStringLiteral("200"));
    EXPECT_EQ(report.folder, folder);
    EXPECT_EQ(report.tickedCount, 11);
    // Copies follow the row order. .jpeg and .PNG sources become .jpg, while small.bmp keeps its
    // name because its bytes are copied as they are.
    EXPECT_EQ(report.written, (QStringList{folder + "red.jpg", folder + "small.bmp", folder + "phone.jpg",
                                           folder + "shot.jpg", folder + QStringLiteral("蓝色.jpg"),
                                           folder + QStringLiteral("小绿.jpg")}));
    EXPECT_EQ(filesUnder(folder), lines({"phone.jpg", "red.jpg", "shot.jpg", "small.bmp",
                                         QStringLiteral("蓝色.jpg"), QStringLiteral("小绿.jpg")}));
    const struct {
        const char* name;
        QSize size;
        QColor colour;
    } copies[] = {{"red.jpg", {200, 150}, kRed},
                  {"phone.jpg", {200, 150}, kGreen},
                  {"shot.jpg", {150, 200}, kRed},
                  {"蓝色.jpg", {150, 200}, kBlue}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.name);
        const Copy copy = readCopy(folder + QString::fromUtf8(c.name));
        EXPECT_EQ(copy.size, c.size);
        EXPECT_TRUE(sameColour(copy.centre, c.colour));
    }
    // Photos within the limit already are copied unchanged, never encoded again.
    EXPECT_EQ(test::readAll(folder + "small.bmp"), test::readAll(small));
    EXPECT_EQ(test::readAll(folder + QStringLiteral("小绿.jpg")), smallMember);
    EXPECT_EQ(prompts_.entries(), std::vector<FakePrompts::Entry>{finished(11, 6, folder)});
    // The sources are as they were.
    EXPECT_EQ(test::readAll(red), redBytes);
    EXPECT_EQ(test::readAll(albumPath), albumBytes);
    EXPECT_FALSE(busy_.isBusy());
}

TEST_F(BatchResizeTest, PhotosOfPhonesTheWebAndScannersGetJpegCopies) {
    QImage green(400, 300, QImage::Format_RGB32);
    green.fill(kGreen);
    // HEIC, AVIF, WebP and TIFF sources are all expected to come out as .jpg copies with the same
    // base name.
    addFile(writeFile("a/phone.HEIC", test::encodeHeif(green, test::HeifCodec::Hevc)), {400, 300});
    addFile(writeFile("a/new.avif", test::encodeHeif(green, test::HeifCodec::Av1, 6)), {300, 400});
    addFile(writeFile("a/saved.webp", test::webpWithExifOrientation(green, 1)), {400, 300});
    addFile(writeFile("a/scan.tiff", test::tiffWithOrientation(green, 1)), {400, 300});

    const ui::BatchResizeReport report = resize(200, QStringLiteral("200"));

    const QString folder = outputFolder(QStringLiteral("200"));
    EXPECT_EQ(report.written, (QStringList{folder + "phone.jpg", folder + "new.jpg", folder + "saved.jpg",
                                           folder + "scan.jpg"}));
    for (const QString name : {"phone.jpg", "new.jpg", "saved.jpg", "scan.jpg"}) {
        SCOPED_TRACE(name.toStdString());
        const Copy copy = readCopy(folder + name);
        // new.jpg is expected as 150×200 although its source image is 400×300; the others stay
        // landscape at 200×150.
        EXPECT_EQ(copy.size, name == u"new.jpg" ? QSize(150, 200) : QSize(200, 150));
        EXPECT_TRUE(sameColour(copy.centre, kGreen));
    }
}

TEST_F(BatchResizeTest, SameNamesAreNumberedAcrossFoldersAlbumsAndRuns) {
    addFile(writePhoto("one/photo.jpg", {300, 200}, kRed));
    addFile(writePhoto("two/photo.jpg", {300, 200}, kGreen));
    const QList<MemberPicture> members{{QStringLiteral("photo.jpg"), {300, 200}, kBlue}};
    addAlbum(makeAlbum(QStringLiteral("same.alb"), members), members);

    // The first run writes photo.jpg, photo(1).jpg and photo(2).jpg in row order. The second run
    // carries the count on to (3), (4) and (5) instead of overwriting.
    resize(100, QStringLiteral("100"));
    const ui::BatchResizeReport again = resize(100, QStringLiteral("100"));

    const QString folder = outputFolder(QStringLiteral("100"));
    EXPECT_EQ(again.written,
              (QStringList{folder + "photo(3).jpg", folder + "photo(4).jpg", folder + "photo(5).jpg"}));
    const std::pair<const char*, QColor> expected[] = {{"photo.jpg", kRed},      {"photo(1).jpg", kGreen},
                                                       {"photo(2).jpg", kBlue},  {"photo(3).jpg", kRed},
                                                       {"photo(4).jpg", kGreen}, {"photo(5).jpg", kBlue}};
    QStringList names;
    for (const auto& [name, colour] : expected) {
        names << QString::fromUtf8(name);
        EXPECT_TRUE(sameColour(readCopy(folder + name).centre, colour)) << name;
    }
    EXPECT_EQ(filesUnder(folder), lines(names));

    // The folder carries the maximum as it was typed.
    prompts_.clear();
    // The typed "0100" gives a new folder, so numbering there starts afresh from photo.jpg.
    const ui::BatchResizeReport typed = resize(100, QStringLiteral("0100"));
    EXPECT_EQ(typed.folder, outputFolder(QStringLiteral("0100")));
    EXPECT_EQ(filesUnder(typed.folder), lines({"photo(1).jpg", "photo(2).jpg", "photo.jpg"}));
}

TEST_F(BatchResizeTest, PasswordAlbumsAreDecryptedInMemoryAndOnlyTheCopyIsWritten) {
    const QString password = QStringLiteral("芝麻开门");
    const QList<MemberPicture> open{{QStringLiteral("secret1.jpg"), {640, 480}, kPurple},
                                    {QStringLiteral("secret2.jpg"), {480, 640}, kOrange},
                                    {QStringLiteral("../../escape.jpg"), {64, 48}, kRed}};
    album::AlbumKey key;
    const QString unlocked = makeAlbum(QStringLiteral("unlocked.alb"), open, password, &key);
    // The key and password go into the context's keyring, so this album counts as unlocked for the
    // run.
    context_->keyring().remember(unlocked, std::move(key), album::SecureBytes::fromText(password));
    addAlbum(unlocked, open);
    // An album whose password was not given in this run cannot be read: passed over.
    const QList<MemberPicture> closed{{QStringLiteral("locked.jpg"), {640, 480}, kGreen}};
    // The locked member is ticked, so the ticked count is four while three copies are written.
    addAlbum(makeAlbum(QStringLiteral("locked.alb"), closed, password), closed);
    // Listings taken before the run, compared afterwards to prove no member was extracted to disk.
    const std::string filesBefore = filesUnder(files_.path());
    const std::string documentsBefore = filesUnder(documents_.path());

    const ui::BatchResizeReport report = resize(320, QStringLiteral("320"));

    const QString folder = outputFolder(QStringLiteral("320"));
    // The member's name cannot lead out of the folder.
    EXPECT_EQ(filesUnder(folder), lines({".._.._escape.jpg", "secret1.jpg", "secret2.jpg"}));
    // A maximum of 320 scales 640×480 by one half to 320×240; 480×640 becomes 240×320.
    EXPECT_EQ(readCopy(folder + "secret1.jpg").size, QSize(320, 240));
    EXPECT_TRUE(sameColour(readCopy(folder + "secret1.jpg").centre, kPurple));
    EXPECT_EQ(readCopy(folder + "secret2.jpg").size, QSize(240, 320));
    EXPECT_TRUE(sameColour(readCopy(folder + "secret2.jpg").centre, kOrange));
    EXPECT_EQ(prompts_.entries(), std::vector<FakePrompts::Entry>{finished(4, 3, folder)});
    EXPECT_EQ(report.written.size(), 3);

    // Nothing else appeared anywhere: no member was extracted to a file on the way.
    QStringList documentsAfter = QString::fromStdString(documentsBefore).split(u'\n', Qt::SkipEmptyParts);
    // The expected listing is the earlier one plus the three copies, each under the output
    // folder's path relative to documents_.
    const QString folderInDocuments = QDir(documents_.path()).relativeFilePath(folder) + u'/';
    for (const char* name : {".._.._escape.jpg", "secret1.jpg", "secret2.jpg"})
        documentsAfter << folderInDocuments + QString::fromUtf8(name);
    EXPECT_EQ(filesUnder(documents_.path()), lines(documentsAfter));
    EXPECT_EQ(filesUnder(files_.path()), filesBefore);
}

TEST_F(BatchResizeTest, MovedMembersAreReadFromTheirOwnMember) {
    addFile(writePhoto("disk.jpg", {200, 100}, kOrange));
    const QList<MemberPicture> members{{QStringLiteral("m1.jpg"), {200, 100}, kRed},
                                       {QStringLiteral("m2.jpg"), {200, 100}, kGreen},
                                       {QStringLiteral("m3.jpg"), {200, 100}, kBlue}};
    addAlbum(makeAlbum(QStringLiteral("moved.alb"), members), members); // items 2–4, base 1
    // Reordering rows must not change which album member a row reads; each member's colour
    // identifies it in its copy.
    items().moveToTop(4);                                               // m3, disk, m1, m2
    items().moveToBottom(3);                                            // m3, disk, m2, m1
    ASSERT_EQ(items().itemName(1), QStringLiteral("m3.jpg"));
    ASSERT_EQ(items().itemName(4), QStringLiteral("m1.jpg"));

    // 500 exceeds every picture's size, so these copies only check which source each row was read
    // from.
    resize(500, QStringLiteral("500"));

    const QString folder = outputFolder();
    EXPECT_TRUE(sameColour(readCopy(folder + "m1.jpg").centre, kRed));
    EXPECT_TRUE(sameColour(readCopy(folder + "m2.jpg").centre, kGreen));
    EXPECT_TRUE(sameColour(readCopy(folder + "m3.jpg").centre, kBlue));
    EXPECT_TRUE(sameColour(readCopy(folder + "disk.jpg").centre, kOrange));
}

TEST_F(BatchResizeTest, TheProgressWindowCountsRowsWhilePhotosAreChanged) {
    addFile(writePhoto("p1.jpg", {300, 200}, kRed));
    addFile(writeFile("song.mp3", "ID3"));
    addFile(writePhoto("p3.jpg", {300, 200}, kGreen), {}, false);
    addFile(writePhoto("p4.jpg", {300, 200}, kBlue));

    // The photos are changed off the window's thread; its reports reach the progress window.
    std::optional<ui::BatchResizeReport> report;
    // Called directly, not through resize(), so the progress window and task can be inspected
    // while the work runs.
    ui::ChgPicSize(parts(), 100, QStringLiteral("100"),
                   [&report](const ui::BatchResizeReport& done) { report = done; });
    const auto* shown = window_->findChild<ui::FrmJD*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->jobName(), QStringLiteral("批量调整尺寸"));
    // Only direct children of the window are searched, which is where the background task is
    // expected.
    auto* task = window_->findChild<tasks::BackgroundTask*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(task, nullptr);
    QStringList seen;
    double lastFraction = -1;
    // The slot runs on the window's thread. It checks that any progress window still present shows
    // the caption and fraction just reported.
    QObject::connect(task, &tasks::BackgroundTask::progressed, [&](const QString& caption, double fraction) {
        // What the window shows is what the report said.
        if (const auto* progress = window_->findChild<ui::FrmJD*>()) {
            EXPECT_EQ(progress->caption(), caption);
            EXPECT_DOUBLE_EQ(progress->fraction(), fraction);
        }
        seen << caption;
        lastFraction = fraction;
    });
    ASSERT_TRUE(QTest::qWaitFor([&report] { return report.has_value(); }, 60000));

    // Reports between two turns are folded into the newest: the last photo's always shows.
    ASSERT_FALSE(seen.isEmpty());
    // Captions count rows across all four, ticked or not, so the music file and the unticked photo
    // still occupy places 2 and 3.
    for (const QString& line : seen)
        EXPECT_TRUE(line == QStringLiteral("正在更改照片(1/4)...") ||
                    line == QStringLiteral("正在更改照片(4/4)..."))
            << line.toStdString();
    EXPECT_EQ(seen.back(), QStringLiteral("正在更改照片(4/4)..."));
    // The last report, 4 of 4, carries the full fraction.
    EXPECT_DOUBLE_EQ(lastFraction, 1.0);
    const auto* progress = window_->findChild<ui::FrmJD*>();
    // At the end the progress window is either gone or hidden.
    EXPECT_TRUE(!progress || !progress->isVisible());
    // Three rows are ticked, and two are written: the two ticked photos, since the music file is
    // passed over.
    const std::vector<FakePrompts::Entry> expected{finished(3, 2, outputFolder(QStringLiteral("100")))};
    EXPECT_EQ(prompts_.entries(), expected);
}

TEST_F(BatchResizeTest, AFolderThatCannotBeMadeEndsTheOperation) {
    addFile(writePhoto("p.jpg", {300, 200}, kRed));
    // A file stands where the folder should be.
    const QString folder = outputFolder();
    // The file takes the folder's name without its trailing slash, so the folder cannot be
    // created.
    test::writeAll(folder.chopped(1), "in the way");

    const ui::BatchResizeReport report = resize(500, QStringLiteral("500"));

    // The report is empty and a single critical prompt names the folder; no photo is written.
    EXPECT_TRUE(report.folder.isEmpty());
    EXPECT_TRUE(report.written.isEmpty());
    const FakePrompts::Entry refused{FakePrompts::Kind::Critical, QStringLiteral("无法创建文件夹：") + folder,
                                     QStringLiteral("出错了")};
    EXPECT_EQ(prompts_.entries(), std::vector<FakePrompts::Entry>{refused});
}

TEST_F(BatchResizeTest, TheMenuCommandAsksForTheMaximumFirst) {
    // With nothing, or nothing ticked, the command refuses before any dialog.
    window_->mainMenu().mChgSize->trigger();
    addFile(writePhoto("p.jpg", {300, 200}, kRed), {}, false);
    window_->mainMenu().mChgSize->trigger();
    EXPECT_EQ(prompts_.entries(),
              (std::vector<FakePrompts::Entry>{
                  {FakePrompts::Kind::Exclamation, QStringLiteral("还木有任何照片（音乐）"), QString()},
                  {FakePrompts::Kind::Exclamation, QStringLiteral("尚未选中任何照片"), QString()}}));
    EXPECT_EQ(window_->findChild<ui::FrmBeforeHB*>(), nullptr);
    prompts_.clear();

    items().setTicked(1, true);
    window_->mainMenu().mChgSize->trigger();
    auto* dialog = window_->findChild<ui::FrmBeforeHB*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("照片尺寸批量更改"));
    EXPECT_TRUE(prompts_.entries().empty());

    // The leading space is expected to be dropped: the folder and file that follow use "150".
    dialog->TxtSX_max->setText(QStringLiteral(" 150"));
    QTest::keyClick(dialog->TxtSX_max, Qt::Key_Return);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !prompts_.entries().empty(); }, 60000));
    EXPECT_EQ(prompts_.entries(), std::vector<FakePrompts::Entry>{finished(1, 1, outputFolder("150"))});
    // A 300×200 photo with a maximum of 150 scales by one half to 150×100.
    EXPECT_EQ(readCopy(outputFolder("150") + "p.jpg").size, QSize(150, 100));

    // Started once, the dialog comes back with the last maximum; cancelled, it starts afresh.
    window_->mainMenu().mChgSize->trigger();
    // The same dialog object is reused and shows the last value entered.
    ASSERT_EQ(window_->findChild<ui::FrmBeforeHB*>(), dialog);
    EXPECT_EQ(dialog->TxtSX_max->text(), QStringLiteral("150"));
    // Command2 cancels the dialog. Its deletion is deferred, so posted DeferredDelete events are
    // run before checking that it is gone.
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->findChild<ui::FrmBeforeHB*>(), nullptr);
    window_->mainMenu().mChgSize->trigger();
    dialog = window_->findChild<ui::FrmBeforeHB*>();
    ASSERT_NE(dialog, nullptr);
    // A fresh dialog starts at 500, and cancelling added no prompt beyond the earlier finished
    // one.
    EXPECT_EQ(dialog->TxtSX_max->text(), QStringLiteral("500"));
    EXPECT_EQ(prompts_.entries().size(), 1u);
}
