/*
 * Tests the resize command with a fixture that draws plain pictures in a temporary folder. Each
 * test runs the command line and checks the exit code, the paths printed on stdout, the names of
 * the copies and their sizes read back from disk. Pictures larger than --max become JPEG copies
 * scaled to fit, while smaller ones are copied byte for byte. Name clashes get numbered names in
 * argument order, and bad files are reported without stopping the rest.
 */
#include "support/PhotoMaking.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lyalbum::test::runCli;

namespace {

class ResizeCliTest : public ::testing::Test {
protected:
    // All files live under the fixture's temporary folder, which is removed with the fixture.
    QString path(const QString& name) const { return dir.filePath(name); }

    // A plain picture whose width tells which source a copy came from.
    QString picture(const QString& name, int width, int height) const {
        const QString file = path(name);
        // Creates subfolders such as "3/" so that several sources can share one file name.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 200));
        // A failed save marks the test failed but still returns the path.
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return file;
    }

    // Returns an empty size for anything but a JPEG, so a copy written in another format fails
    // every size check.
    static QSize sizeOf(const QString& file) {
        QImageReader reader(file);
        return reader.format() == "jpeg" ? reader.size() : QSize();
    }

    // Skips empty parts so that the trailing newline does not count as a line.
    static QStringList lines(const QByteArray& text) {
        return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

} // namespace

// Every case must exit with 1, give exactly one error line, print nothing and not even create the
// output folder.
TEST_F(ResizeCliTest, UsageErrorsWriteNothing) {
    const QString photo = picture("photo.bmp", 40, 30);
    const QString out = path("out");
    // Missing files, maximum or folder; a maximum that is text, zero or negative; a quality of 9;
    // and -o with no value after it.
    const QStringList cases[] = {
        {"resize"},
        {"resize", "--max", "500", "-o", out}, // no files
        {"resize", "-o", out, photo},          // no maximum
        {"resize", "--max", "500", photo},     // no folder
        {"resize", "--max", "abc", "-o", out, photo},
        {"resize", "--max", "0", "-o", out, photo},
        {"resize", "--max", "-3", "-o", out, photo},
        {"resize", "--max", "500", "-o", out, "--quality", "9", photo},
        {"resize", "--max", "500", "-o"},
    };
    for (const QStringList& args : cases) {
        const auto run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_EQ(lines(run.err).size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out)) << args.join(' ').toStdString();
    }
}

TEST_F(ResizeCliTest, WritesScaledCopiesNamedInInputOrder) {
    // Six sources with the same name: the numbered names must follow the argument order however
    // the work is spread over threads, and a copy already in the folder is left alone.
    QStringList sources;
    // Widths 400, 420, up to 500, so each copy's height shows which source it came from.
    for (int i = 0; i < 6; ++i)
        sources << picture(QStringLiteral("%1/same.bmp").arg(i), 400 + 20 * i, 300);
    sources << picture("tall.png", 300, 900);
    const QString out = path("new/folder");
    QDir().mkpath(out);
    // Because this same.jpg already exists, the copies start at same(1).jpg and this file must
    // keep its bytes.
    lyalbum::test::writeAll(out + "/same.jpg", "already here");

    // The folder path has two levels and is made beforehand.
    const auto run = runCli(QStringList{"resize", "--max", "200", "-o", out} + sources);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    QStringList expected;
    for (int i = 0; i < 6; ++i)
        expected << QStringLiteral("%1/same(%2).jpg").arg(out).arg(i + 1);
    expected << out + "/tall.jpg";
    EXPECT_EQ(lines(run.out), expected);
    for (int i = 0; i < 6; ++i) {
        const int width = 400 + 20 * i;
        // The long side becomes 200 and the other side is 200*300/width rounded half up: for width
        // 420, (120000+420)/840 is 143, and 142.86 rounds to 143.
        EXPECT_EQ(sizeOf(expected[i]), QSize(200, (2 * 200 * 300 + width) / (2 * width))) << i;
    }
    // 300x900 scaled to a height of 200 gives 300*200/900 = 66.7, which rounds to 67.
    EXPECT_EQ(sizeOf(out + "/tall.jpg"), QSize(67, 200));
    EXPECT_EQ(lyalbum::test::readAll(out + "/same.jpg"), "already here");
    EXPECT_EQ(QImage(sources[0]).size(), QSize(400, 300)); // sources untouched
}

// small.png fits inside 80 and is copied unchanged with its own extension. Running again finds
// small.png already there and writes small(1).png.
TEST_F(ResizeCliTest, APhotoWithinTheMaximumIsCopiedUnchanged) {
    const QString small = picture("small.png", 50, 40);
    const QString big = picture("big.png", 300, 100);
    const QString out = path("out");
    for (const char* name : {"small.png", "small(1).png"}) {
        SCOPED_TRACE(name);
        const auto run = runCli({"resize", "--max", "80", "-o", out, small});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(lines(run.out), QStringList{out + "/" + name});
        EXPECT_EQ(lyalbum::test::readAll(out + "/" + name), lyalbum::test::readAll(small));
    }
    const auto scaled = runCli({"resize", "--max", "80", "-o", out, big});
    EXPECT_EQ(lines(scaled.out), QStringList{out + "/big.jpg"});
    // 300x100 fitted to 80 gives 80 by 26.7, which rounds to 27, and the copy is a JPEG.
    EXPECT_EQ(sizeOf(out + "/big.jpg"), QSize(80, 27));
}

TEST_F(ResizeCliTest, BadFilesAreReportedAndTheRestStillWritten) {
    const QString first = picture("first.bmp", 100, 50);
    const QString notAPicture = path("notes.jpg");
    // Text under a .jpg name: the extension alone does not make it a picture.
    lyalbum::test::writeAll(notAPicture, "这不是图片");
    const QString last = picture("last.jpg", 60, 120);
    const QString out = path("out");

    const auto damaged = runCli({"resize", "--max", "80", "-o", out, first, notAPicture, last});

    // A damaged picture exits with 2 and gives one error line naming it, while the pictures around
    // it are still written.
    EXPECT_EQ(damaged.exitCode, 2);
    const QStringList errors = lines(damaged.err);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("notes.jpg")) << errors[0].toStdString();
    EXPECT_EQ(lines(damaged.out), (QStringList{out + "/first.jpg", out + "/last.jpg"}));
    // 100x50 becomes 80x40, and 60x120 becomes 40x80 with the long side limited.
    EXPECT_EQ(sizeOf(out + "/first.jpg"), QSize(80, 40));
    EXPECT_EQ(sizeOf(out + "/last.jpg"), QSize(40, 80));
    // No copy of the bad file is left in the folder.
    EXPECT_FALSE(QFileInfo::exists(out + "/notes.jpg"));

    // A file that is not there at all is a refusal of the file system, not a damaged picture.
    const auto missing = runCli({"resize", "--max", "80", "-o", path("out2"), path("gone.jpg"), first});
    // A missing file exits with 4 rather than 2, and the other file is still written.
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_EQ(lines(missing.err).size(), 1);
    EXPECT_EQ(lines(missing.out), QStringList{path("out2") + "/first.jpg"});
}

TEST_F(ResizeCliTest, PhonesWebAndScanFormatsScaleToJpegs) {
    using namespace lyalbum::test;
    // 400x200, so an unturned copy is 100x50 and a quarter-turned one is 50x100.
    const QImage photo = quarters(400, 200);
    const struct {
        const char* name;
        QByteArray bytes;
    } sources[] = {
        {"phone.heic", encodeHeif(photo, HeifCodec::Hevc, 6)},
        {"phone.avif", encodeHeif(photo, HeifCodec::Av1)},
        {"saved.webp", webpWithExifOrientation(photo, 6)},
        {"scan.tiff", tiffWithOrientation(photo, 1)},
    };
    QStringList args{"resize", "--max", "100", "-o", path("out")};
    // All four sources go into a single run. The two phone files share a base name, so the second
    // one is numbered.
    for (const auto& source : sources) {
        writeAll(path(source.name), source.bytes);
        args << path(source.name);
    }
    const auto run = runCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Names in input order: the first "phone" copy takes the plain name, the second is numbered.
    EXPECT_EQ(lines(run.out), (QStringList{path("out/phone.jpg"), path("out/phone(1).jpg"),
                                           path("out/saved.jpg"), path("out/scan.jpg")}));
    // Turned as the file says: a quarter turn makes the copy tall.
    EXPECT_EQ(sizeOf(path("out/phone.jpg")), QSize(50, 100));
    // The AVIF and the TIFF with orientation 1 keep their wide shape.
    EXPECT_EQ(sizeOf(path("out/phone(1).jpg")), QSize(100, 50));
    EXPECT_EQ(sizeOf(path("out/saved.jpg")), QSize(50, 100));
    EXPECT_EQ(sizeOf(path("out/scan.jpg")), QSize(100, 50));
}
