// Songs whose tags nest deeper than TagLib's recursion can follow: left unread, never a crash.
#include "core/player/TagNesting.h"
#include "core/player/SongTags.h"
#include "support/SongMaking.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace lyalbum;
using namespace lyalbum::player;
using namespace Qt::StringLiterals;

namespace {

QByteArray be32(quint32 v) {
    return test::bigEndian32(v, false);
}

// A version 3 frame.
QByteArray frame(const QByteArray& id, const QByteArray& payload) {
    return test::id3v2Frame(3, id, payload);
}

QByteArray title(const QString& text) {
    return frame("TIT2", test::textPayload(1, test::utf16WithBom(text)));
}

// Chapters within chapters, depth of them, innermost inside the last; every other level a table of
// contents when withTables. Built outside in: each level's header is known from the sizes alone.
QByteArray nestedChapters(int depth, const QByteArray& innermost, bool withTables = false) {
    // With tables, every even level is a table of contents, while level 1 and every odd level are
    // chapters.
    const auto isTable = [withTables](int level) { return withTables && level % 2 == 0; };
    // A chapter head is 18 bytes and a table head is 6 bytes, each followed by the next level's
    // frame.
    const QByteArray chapterHead = QByteArray("c\0", 2) + QByteArray(16, '\0');
    const QByteArray tableHead = QByteArray("t\0", 2) + '\x03' + '\x01' + QByteArray("c\0", 2);
    std::vector<quint32> payloadSizes(static_cast<size_t>(depth) + 1, 0);
    quint32 inner = quint32(innermost.size());
    // Sizes are worked from the inside out, each frame adding its 10-byte header. For depth 2 with
    // tables and an innermost of N bytes: level 2 holds 6 + N, which is 16 + N as a frame; level 1
    // holds 18 + 16 + N; and inner ends at 44 + N, the total length.
    for (int level = depth; level >= 1; --level) {
        payloadSizes[size_t(level)] = quint32((isTable(level) ? tableHead : chapterHead).size()) + inner;
        inner = 10 + payloadSizes[size_t(level)];
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(inner));
    // The frames are written outside in, each frame's header and head followed by the next level
    // nested inside it.
    for (int level = 1; level <= depth; ++level) {
        bytes += isTable(level) ? "CTOC" : "CHAP";
        bytes += be32(payloadSizes[size_t(level)]) + QByteArray(2, '\0');
        bytes += isTable(level) ? tableHead : chapterHead;
    }
    return bytes + innermost;
}

// An M4A's boxes: ftyp, then moov within moov, depth of them.
QByteArray nestedBoxes(int depth) {
    // A 20-byte ftyp box comes first, made of size, type, major brand, minor version and one
    // compatible brand.
    QByteArray bytes = be32(20) + "ftypM4A " + be32(0) + "M4A ";
    for (int level = 0; level < depth; ++level)
        bytes += be32(quint32(8 * (depth - level))) + "moov";
    return bytes;
}

QByteArray wavWithId3Chunk(const QByteArray& tag) {
    const QByteArray wav = test::toneWav(0.1, 8000);
    // The chunk is an "id3 " identifier and a four-byte size, written little-endian below,
    // followed by the tag.
    QByteArray chunk = "id3 " + QByteArray(4, '\0') + tag;
    const quint32 size = quint32(tag.size());
    for (int i = 0; i < 4; ++i)
        chunk[4 + i] = char((size >> (8 * i)) & 0xFF);
    // A RIFF chunk of odd size gets one pad byte, which its size field leaves out.
    if (tag.size() % 2)
        chunk.append('\0');
    QByteArray whole = wav + chunk;
    // The RIFF size at bytes 4 to 7 counts everything after the first 8 bytes. It is rewritten
    // here because the chunk was appended after the WAV was made.
    const quint32 riff = quint32(whole.size() - 8);
    for (int i = 0; i < 4; ++i)
        whole[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return whole;
}

} // namespace

TEST(TagNesting, CraftedNestingIsLeftUnreadAndRealNestingIsRead) {
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("歌.mp3");
    ASSERT_EQ(test::makeSong(mp3), QString());
    const QByteArray sound = test::readAll(mp3);
    const QString name = QStringLiteral("有章节");
    const struct {
        const char* what;
        QByteArray bytes;
        QString file;
        bool tooDeep;
    } cases[] = {
        // As real chapter files nest: a title read through them.
        {"chapters two deep",
         test::id3v2Tag(3, title(name) + nestedChapters(2, title(u"章"_s), true)) + sound, "a.mp3", false},
        {"chapters at the most",
         test::id3v2Tag(3, title(name) + nestedChapters(kMostId3Nesting, title(u"章"_s))) + sound, "b.mp3",
         false},
        {"one past the most",
         test::id3v2Tag(3, title(name) + nestedChapters(kMostId3Nesting + 1, title(u"章"_s))) + sound,
         "c.mp3", true},
        // Some 600 KB that overflowed the stack of the thread reading it.
        {"17,700 chapters", test::id3v2Tag(3, title(name) + nestedChapters(17700, title(name), true)) + sound,
         "d.mp3", true},
        {"a WAV's id3 chunk", wavWithId3Chunk(test::id3v2Tag(3, nestedChapters(17700, title(name)))), "e.wav",
         true},
        {"100,000 boxes", nestedBoxes(100000), "f.m4a", true},
        {"boxes at the most", nestedBoxes(kMostMp4Nesting), "g.m4a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(c.file);
        test::writeAll(path, c.bytes);
        const SongDetails fromFile = readSong(path, WithLyrics | WithCover | WithLength);
        // The in-memory read does not ask for WithLength.
        const SongDetails fromBytes = readSongBytes(c.bytes, c.file, WithLyrics | WithCover);
        EXPECT_EQ(fromFile.tagsTooDeep, c.tooDeep);
        EXPECT_EQ(fromBytes.tagsTooDeep, c.tooDeep);
        // Only for MP3 files read within the limit must the outer title be found through the
        // nested chapters.
        if (!c.tooDeep && c.file.endsWith(u".mp3")) {
            EXPECT_EQ(fromFile.tag.title, name);
        }
        // A song whose tags nest too deep is left unread, so the outer title must not appear.
        if (c.tooDeep) {
            EXPECT_NE(fromFile.tag.title, name);
        }
    }
}
