// A new password album binds its cover, line 2, its member count, the trailer's tag and the key
// record's exact text: changing any of them keeps the album from opening.

#include "AlbumTestSupport.h"
#include "core/album/AlbumReader.h"
#include "core/album/ListScrambler.h"

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

// Turns a UTF-8 literal into the password used both to make the album and to open it again.
SecureBytes pw(const char* text) {
    return SecureBytes::fromText(QString::fromUtf8(text));
}

// Rebuilds an album from its parts, lengths and trailer consistent.
QByteArray assemble(const QByteArray& cover, const QList<QByteArray>& blocks, const QList<QByteArray>& lines,
                    const QByteArray& tag = QByteArray("\x08\x00\x14\x00", 4)) {
    QList<qint64> lengths{cover.size()};
    QByteArray body = cover;
    for (const QByteArray& block : blocks) {
        lengths.append(block.size());
        body += block;
    }
    QList<QByteArray> record = lines;
    record[0] = storedLengthsLine(lengths);
    // Z is the one-based position of the list record, one past the last block: a 100-byte body
    // gives Z = 101.
    const qint64 z = body.size() + 1;
    for (const QByteArray& line : record)
        body += line + "\r\n";
    // The trailer is built for Z and its first four bytes swapped for the tag given. The default
    // tag reproduces the original file, as the check after the parts are read shows.
    return body + tag + buildTrailer(z).mid(4);
}

// What opening the album gives with the right password.
ErrorKind openingFails(const QString& path, const char* password) {
    // Returns the kind of the first failure, whether from reading the index or from unlocking. An
    // album that opens fails the test and returns Io, which no case expects.
    const auto index = readAlbumIndex(path);
    if (!index)
        return index.error().kind;
    const auto key = unlockAlbum(index.value(), pw(password));
    if (!key)
        return key.error().kind;
    ADD_FAILURE() << "the changed album opened";
    return ErrorKind::Io;
}

} // namespace

TEST(PasswordAlbumBinding, ChangedPartsKeepTheAlbumShut) {
    QTemporaryDir dir;
    const SecureBytes secret = pw("绑定");
    const QString path =
        makeTestAlbum(dir, {{"a.jpg", "n", 100}, {"b.txt", "", 50}}, QStringLiteral("b.alb"), &secret);
    const AlbumIndex index = readAlbumIndex(path).value();
    // The album must carry a key record starting "LYK2 " and must open with the right password
    // before any part is changed.
    ASSERT_TRUE(index.passwordLine.startsWith("LYK2 "));
    ASSERT_TRUE(unlockAlbum(index, secret).ok());
    const QByteArray bytes = readAll(path);
    const QByteArray cover = bytes.left(index.coverLength);
    QList<QByteArray> blocks;
    for (const Member& m : index.members)
        blocks.append(bytes.mid(m.offset, m.length));
    const QList<QByteArray> lines = lineList(index.storedLines);
    // Reassembling the unchanged parts gives the file byte for byte, so each case below differs
    // from the original only in the part it changes.
    ASSERT_EQ(assemble(cover, blocks, lines), bytes);

    // The key record rewritten for other bound parts with a matching check: only the wrapped key's
    // authentication can notice.
    const auto forged = [&](const QByteArray& otherCover, const QByteArray& line2, qint64 members) {
        KeyRecord record = index.keyRecord.value();
        record.boundParts = boundPartsOf(coverHashOf(otherCover), members, line2);
        return formatKeyRecord(record);
    };
    QByteArray otherCover = cover;
    // Flips the lowest bit of one cover byte.
    otherCover[5] = static_cast<char>(otherCover[5] ^ 1);
    const QByteArray otherLine2 = scramble("9", kListKey);

    // The "limits with a leading zero" case writes the same number as "01", so an album whose key
    // record is spelled differently is refused even when its values are equal.
    const struct {
        const char* what;
        QByteArray album;
        ErrorKind expected;
    } cases[] = {
        {"cover byte", assemble(otherCover, blocks, lines), ErrorKind::Damaged},
        {"line 2", assemble(cover, blocks, {lines[0], otherLine2, lines[2], lines[3], lines[4]}),
         ErrorKind::Damaged},
        {"trailer tag", assemble(cover, blocks, lines, QByteArray("\x09\x00\x14\x00", 4)),
         ErrorKind::Damaged},
        {"limits with a leading zero",
         assemble(
             cover, blocks,
             {lines[0], lines[1], QByteArray(lines[2]).replace("LYK2 1 ", "LYK2 01 "), lines[3], lines[4]}),
         ErrorKind::Damaged},
        {"last member dropped", assemble(cover, {blocks[0]}, {lines[0], lines[1], lines[2], lines[3]}),
         ErrorKind::Damaged},
        {"cover changed, check forged",
         assemble(otherCover, blocks,
                  {lines[0], lines[1], forged(otherCover, lines[1], 2), lines[3], lines[4]}),
         ErrorKind::WrongPassword},
        {"line 2 changed, check forged",
         assemble(cover, blocks, {lines[0], otherLine2, forged(cover, otherLine2, 2), lines[3], lines[4]}),
         ErrorKind::WrongPassword},
        {"last member dropped, check forged",
         assemble(cover, {blocks[0]}, {lines[0], lines[1], forged(cover, lines[1], 1), lines[3]}),
         ErrorKind::WrongPassword},
    };
    // Every case overwrites the same file, and each reports its own name if it fails.
    for (const auto& c : cases) {
        const QString changed = dir.filePath("changed.alb");
        writeAll(changed, c.album);
        EXPECT_EQ(openingFails(changed, "绑定"), c.expected) << c.what;
    }
}
