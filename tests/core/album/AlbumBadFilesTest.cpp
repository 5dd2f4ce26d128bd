/*
 * Builds album files byte by byte in memory and feeds them to readAlbumIndex through a QBuffer.
 * Raw is a valid album made of member blocks, a list record of scrambled and number-encoded lines
 * ending in CR LF, and a trailer built from Z. Each bad case changes one piece of a fresh Raw and
 * checks that the result is either Damaged or NotRecognised, each with its fixed message. Further
 * tests cover a missing final line end, extra member lines, a file that is no album and a missing
 * path.
 */
#include "AlbumTestSupport.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"
#include "core/album/GbkText.h"
#include "core/album/ListScrambler.h"

#include <QBuffer>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

// Header and count lines are stored scrambled with kListKey.
QByteArray line(const char* plain) {
    return scramble(plain, kListKey);
}
// Member lines are GBK text written as a number list. value() relies on the text converting to
// GBK.
QByteArray memberLine(const char* utf8) {
    return encodeNumberList(toGbk(QString::fromUtf8(utf8)).value());
}

// cover "CCCC" (4 bytes), member 1 "one" (3), member 2 "second" (6): Z = 14.
struct Raw {
    // A header of marker and block lengths 4, 3 and 6, a count line, an empty line, then one line
    // per member in the form number`name`note.
    QList<QByteArray> lines{line("RWLYXC4 3 6"), line("2"), "", memberLine("1`a.jpg`"),
                            memberLine("2`b.mp3`note")};
    QByteArray blocks = "CCCConesecond";
    // The cases below refuse any set of lengths that does not agree with this Z, whether the last
    // length is 5 or 7.
    qint64 z = 14;

    // Blocks come first, then the record lines each ending in CR LF, then the trailer.
    QByteArray bytes() const {
        QByteArray record;
        for (const QByteArray& l : lines)
            record += l + "\r\n";
        return blocks + record + buildTrailer(z);
    }
};

// Takes the bytes by value so that the buffer has its own copy to read.
Result<AlbumIndex> readBytes(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAlbumIndex(buffer);
}

} // namespace

TEST(AlbumReader, TheRawFixtureIsGood) {
    const auto index = readBytes(Raw().bytes());
    ASSERT_TRUE(index.ok()) << index.error().message.toStdString();
    ASSERT_EQ(index->members.size(), 2);
    EXPECT_EQ(index->members[1].name, "b.mp3");
    EXPECT_EQ(index->members[1].note, "note");
    // The second member starts at 7, after the 4-byte cover and the 3-byte first member.
    EXPECT_EQ(index->members[1].offset, 7);
    EXPECT_EQ(index->members[1].length, 6);
}

TEST(AlbumReader, RefusesBadFilesWithTheRightWords) {
    // Each case starts from a fresh Raw, so changes never leak from one case into another.
    const auto with = [](auto change) {
        Raw raw;
        change(raw);
        return raw.bytes();
    };
    const QByteArray good = Raw().bytes();
    QByteArray letters = good;
    // Letters in place of the last five trailer digits make the file unrecognised rather than
    // damaged.
    letters.replace(letters.size() - 5, 5, "abcde");
    QByteArray nines = good;
    // Nines in the last twenty bytes are still digits, so the file is read as an album and refused
    // as damaged.
    nines.replace(nines.size() - 20, 20, QByteArray(20, '9'));

    const struct {
        const char* what;
        QByteArray bytes;
        ErrorKind kind;
    } cases[] = {
        {"empty file", {}, ErrorKind::Damaged},
        {"shorter than the trailer", "0000000000000000000001", ErrorKind::Damaged},
        {"trailer digits not digits", letters, ErrorKind::NotRecognised},
        {"twenty nines", nines, ErrorKind::Damaged},
        {"Z is zero", with([](Raw& r) { r.z = 0; }), ErrorKind::Damaged},
        {"Z past the end", with([](Raw& r) { r.z = 5000; }), ErrorKind::Damaged},
        {"empty list record", with([](Raw& r) {
             // Without any list lines the record is empty, and Z is moved past two extra block
             // bytes.
             r.lines.clear();
             r.blocks += "xx";
             r.z = 16;
         }),
         ErrorKind::Damaged},
        {"another marker", with([](Raw& r) { r.lines[0] = line("RWLYXB4 3 6"); }), ErrorKind::NotRecognised},
        {"plain text marker", with([](Raw& r) { r.lines[0] = "RWLYXC4 3 6"; }), ErrorKind::NotRecognised},
        {"lengths short of Z", with([](Raw& r) { r.lines[0] = line("RWLYXC4 3 5"); }), ErrorKind::Damaged},
        {"lengths past Z", with([](Raw& r) { r.lines[0] = line("RWLYXC4 3 7"); }), ErrorKind::Damaged},
        {"negative length", with([](Raw& r) { r.lines[0] = line("RWLYXC4 -3 12"); }), ErrorKind::Damaged},
        {"length not a number", with([](Raw& r) { r.lines[0] = line("RWLYXC4 3 six"); }), ErrorKind::Damaged},
        {"double blank", with([](Raw& r) { r.lines[0] = line("RWLYXC4  3 6"); }), ErrorKind::Damaged},
        {"huge length", with([](Raw& r) { r.lines[0] = line("RWLYXC4 9223372036854775000 6"); }),
         ErrorKind::Damaged},
        {"member lines fewer than blocks", with([](Raw& r) { r.lines.removeLast(); }), ErrorKind::Damaged},
        {"member line with one grave", with([](Raw& r) { r.lines[4] = memberLine("2`b.mp3"); }),
         ErrorKind::Damaged},
        {"piece not a number", with([](Raw& r) { r.lines[3] = "107,5x,58"; }), ErrorKind::Damaged},
    };
    // Every refusal carries one of exactly two messages, chosen by its kind.
    for (const auto& c : cases) {
        const auto index = readBytes(c.bytes);
        ASSERT_FALSE(index.ok()) << c.what;
        EXPECT_EQ(index.error().kind, c.kind) << c.what;
        EXPECT_EQ(index.error().message, c.kind == ErrorKind::Damaged ? "不认识的空文件或文件被破坏。"
                                                                      : "不认识的文件，类型未识别。")
            << c.what;
    }
}

TEST(AlbumReader, AcceptsALastLineWithoutLineEndAndExtraLines) {
    Raw raw;
    // A member line beyond the members the header describes is accepted.
    raw.lines.append(memberLine("9`extra`"));
    QByteArray bytes = raw.bytes();
    EXPECT_TRUE(readBytes(bytes).ok());
    // Drop the final CR LF before the trailer.
    bytes.remove(bytes.size() - 26, 2);
    EXPECT_TRUE(readBytes(bytes).ok());
}

TEST(AlbumReader, AJpegIsNotAnAlbum) {
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    // Pattern bytes under a .jpg name are not recognised, and a missing path is an Io error rather
    // than damage.
    writeAll(path, patternBytes(5000, 3));
    const auto index = readAlbumIndex(path);
    ASSERT_FALSE(index.ok());
    EXPECT_EQ(index.error().kind, ErrorKind::NotRecognised);
    EXPECT_EQ(readAlbumIndex(dir.filePath("missing.alb")).error().kind, ErrorKind::Io);
}
