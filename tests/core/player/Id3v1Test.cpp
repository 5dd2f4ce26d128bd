/*
 * Tests the ID3v1 reader three ways: parseId3v1 on 128-byte blocks built by id3v1Block, genreName
 * on indices inside and outside its table, and readId3v1 on files that have no tag or end with
 * one. The field cases cover NUL removal, blank trimming, "?" for an empty title or artist, genre
 * lookup, and choosing GBK or Latin-1 separately for each field. Files are written into a
 * QTemporaryDir that is removed when the test ends. PrintTo lets gtest print a failing tag as its
 * six fields.
 */
#include "core/player/Id3v1.h"
#include "Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::player;
using lyalbum::test::id3v1Block;
using lyalbum::test::RawTag;

namespace {

// Only the two texts listed get GBK bytes; any other text becomes its Latin-1 bytes, so callers
// pass ASCII or Latin-1 text apart from those two.
QByteArray gbk(const char* utf8) {
    // The test's own GBK bytes, known by heart: 夜曲 = D2 B9 C7 FA, 周杰伦 = D6 DC BD DC C2 D7.
    const QString text = QString::fromUtf8(utf8);
    if (text == u"夜曲")
        return QByteArray("\xD2\xB9\xC7\xFA");
    if (text == u"周杰伦")
        return QByteArray("\xD6\xDC\xBD\xDC\xC2\xD7");
    return text.toLatin1();
}

} // namespace

namespace lyalbum::player {
// Declared in the tag's own namespace so gtest finds it by argument-dependent lookup and prints a
// mismatch as title|artist|album|year|comment|genre.
void PrintTo(const Id3v1Tag& tag, std::ostream* os) {
    *os << QStringList{tag.title, tag.artist, tag.album, tag.year, tag.comment, tag.genre}
               .join(u'|')
               .toStdString();
}
} // namespace lyalbum::player

// Each raw tag goes through id3v1Block and then parseId3v1, and "what" names the failing case.
// Genre bytes map as 17 to Rock, 0 to Blues and 147 to Synth Pop, while 148, 200 and 255 give an
// empty genre.
TEST(Id3v1, FieldsOfATagBlock) {
    const struct {
        const char* what;
        RawTag raw;
        Id3v1Tag expected;
    } cases[] = {
        {"NUL padding goes",
         {"Song", "Band", "Album", "2009", "note", 17},
         {"Song", "Band", "Album", "2009", "note", "Rock"}},
        {"a blank title and artist are ?",
         {QByteArray(30, ' '), QByteArray(30, ' '), "", "", "", 255},
         {"?", "?", "", "", "", ""}},
        {"blanks go before NULs",
         {"Song  ", "  Band", " A ", "09  ", "c", 0},
         {"Song  ", "Band", "A ", "09", "c", "Blues"}},
        {"NULs inside a field go too",
         {QByteArray("So\0ng", 5), "", "", "", "", 147},
         {"Song", "?", "", "", "", "Synth Pop"}},
        {"genre past the table is empty", {"t", "a", "", "", "", 200}, {"t", "a", "", "", "", ""}},
        {"genre 148 is empty", {"t", "a", "", "", "", 148}, {"t", "a", "", "", "", ""}},
        {"GBK fields",
         {gbk("夜曲"), gbk("周杰伦"), "", "", "", 255},
         {QString::fromUtf8("夜曲"), QString::fromUtf8("周杰伦"), "", "", "", ""}},
        // A lone lead byte at the end is not GBK: the field is read as Latin-1.
        {"not GBK reads as Latin-1",
         {"Caf\xE9", "na\xEFve\xFE", "", "", "", 255},
         {QString::fromUtf8("Café"), QString::fromUtf8("naïveþ"), "", "", "", ""}},
        // Taggers cut a long GBK text at the field's last byte, even inside a character.
        {"GBK cut inside its last character",
         {"A" + gbk("夜曲").repeated(7) + "\xD6", gbk("周杰伦").repeated(5), "", "", "", 255},
         {"A" + QString::fromUtf8("夜曲").repeated(7), QString::fromUtf8("周杰伦").repeated(5), "", "", "",
          ""}},
        {"a full Latin-1 field ending in a lead byte stays Latin-1",
         {QByteArray(29, 'x') + "\xE9", "Caf\xE9 " + QByteArray(24, 'y') + "\xE9", "", "", "", 255},
         {QString(29, u'x') + QString::fromUtf8("é"),
          QString::fromUtf8("Café ") + QString(24, u'y') + QString::fromUtf8("é"), "", "", "", ""}},
    };
    // In the GBK cut case the title is 1 + 7×4 = 29 bytes plus a lone lead byte, filling all 30
    // bytes. The byte is dropped and the field still reads as GBK. In the last case both fields
    // are also a full 30 bytes ending in a lead byte, but they hold no complete GBK character
    // before it, so they are expected as Latin-1.
    for (const auto& c : cases)
        EXPECT_EQ(parseId3v1(id3v1Block(c.raw)), c.expected) << c.what;
}

// Names are compared exactly as the table spells them, so changing the spelling of any entry fails
// here. Index 148, one past the last entry checked, gives an empty name, as do -1 and 255.
TEST(Id3v1, GenreTableKeepsTheProgramsSpellings) {
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {0, "Blues"},
        {14, "R&B"},
        {17, "Rock"},
        {27, "Trip Hop"},
        {29, "Jazz+Funk"},
        {37, "Sound Clip"},
        {40, "Alt. Rock"},
        {59, "Gangsta Rap"},
        {62, "Pop/Punk"},
        {63, "Jungle"},
        {64, "Native American"},
        {67, "Phychedelic"},
        {78, "Rock & Roll"},
        {79, "Hard Rock"},
        {80, "Folk"},
        {81, "Folk/Rock"},
        {84, "Fast-Fusion"},
        {85, "Bebob"},
        {89, "Blue Grass"},
        {90, "Avantegarde"},
        {117, "power Ballad"},
        {123, "A Capella"},
        {129, "Hardcore"},
        {131, "indie"},
        {132, "Brit Pop"},
        {140, "Comteporary Christian"},
        {144, "Trash Metal"},
        {146, "JPop"},
        {147, "Synth Pop"},
        {148, ""},
        {-1, ""},
        {255, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(genreName(c.index), QString::fromLatin1(c.name)) << c.index;
}

// Every path here must give a default Id3v1Tag: a null path, a missing file, 127 bytes (one short
// of a tag), 400 bytes without the marker, an empty file, a directory and /dev/null.
TEST(Id3v1, FilesWithoutATagGiveTheDefaults) {
    QTemporaryDir dir;
    const QString shortFile = dir.filePath("short.mp3");
    test::writeAll(shortFile, QByteArray(127, 'x'));
    const QString untagged = dir.filePath("untagged.mp3");
    test::writeAll(untagged, QByteArray(400, 'x'));
    const QString empty = dir.filePath("empty.mp3");
    test::writeAll(empty, {});
    // The tag marker one byte off its place is no tag.
    const QString shifted = dir.filePath("shifted.mp3");
    // The extra byte after the block leaves the last 128 bytes starting one byte after "TAG", so
    // the marker is not where the reader looks.
    test::writeAll(shifted, id3v1Block({"Song", "Band", "", "", "", 17}) + "x");
    QDir().mkpath(dir.filePath("folder.mp3"));
    const QString paths[] = {QString(),
                             dir.filePath("missing.mp3"),
                             shortFile,
                             untagged,
                             empty,
                             shifted,
                             dir.filePath("folder.mp3"),
                             QStringLiteral("/dev/null")};
    for (const QString& path : paths)
        EXPECT_EQ(readId3v1(path), Id3v1Tag{}) << path.toStdString();
}

TEST(Id3v1, TagAtTheEndOfAFile) {
    QTemporaryDir dir;
    // Exactly 128 bytes starting with "TAG" is a tag and nothing else.
    const QString bare = dir.filePath("bare.mp3");
    // With nothing before the block, the whole file is the tag, and genre 13 reads as Pop.
    test::writeAll(bare, id3v1Block({"Only", "Tag", "", "1999", "", 13}));
    EXPECT_EQ(readId3v1(bare), (Id3v1Tag{"Only", "Tag", "", "1999", "", "Pop"}));

    // The file name holds CJK characters and a space, so readId3v1 must open the path exactly as
    // given.
    const QString song = dir.filePath("歌 曲.mp3");
    QString why;
    ASSERT_TRUE(test::makeMp3(song, 0.5, test::Bitrate::Cbr128, &why)) << why.toStdString();
    // Checks that the file starts untagged, so the read after appending can only see the block
    // added here.
    EXPECT_EQ(readId3v1(song), Id3v1Tag{}) << "lame wrote no tag of its own";
    // Appending puts the block in the file's last 128 bytes, after the audio frames.
    ASSERT_TRUE(test::appendToFile(song, id3v1Block({gbk("夜曲"), gbk("周杰伦"), "Album", "2005", "c", 13})));
    EXPECT_EQ(readId3v1(song), (Id3v1Tag{QString::fromUtf8("夜曲"), QString::fromUtf8("周杰伦"), "Album",
                                         "2005", "c", "Pop"}));
}
