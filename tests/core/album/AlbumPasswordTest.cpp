/*
 * Tests password-protected albums from building through unlocking, reading, extracting, password
 * changes and key caching. Albums come from makeProtected, which builds three members with fast
 * key derivation under one default password. unlock, expectDamagedEverywhere and the Keyring test
 * hard-code that same password. Pieces splits an album into cover, member blocks and list record
 * lines, so a test can alter one part and write back a file whose lengths line and trailer still
 * agree. Any such change can then only be caught by decryption or authentication, and
 * expectDamagedEverywhere walks each read path to check that it reports Damaged.
 */
#include "AlbumTestSupport.h"
#include "core/album/AlbumEdit.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/GbkText.h"
#include "core/album/Keyring.h"

#include <QDir>
#include <QFile>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

// Placed in a member's bytes, name and note, and later in an edited note; a sealed album must
// never contain it in its file bytes.
const QByteArray kMarker = "UNIQUE-MARKER-7d1e";

SecureBytes pw(const char* text) {
    return SecureBytes::fromText(QString::fromUtf8(text));
}

// Three members: one of three chunks (so chunk boundaries can be cut), one small, one empty.
QList<TestMember> members() {
    // The first member holds two full chunks plus 100 bytes, so its block has three stored chunks.
    // The third member is empty but carries the note "x", which the remove-and-add test checks
    // survives.
    return {{QStringLiteral("秘密照片.jpg"), QStringLiteral("只给你看的说明"), 2 * kChunkSize + 100},
            {QStringLiteral("歌.mp3"), QString(), 1000},
            {QStringLiteral("empty.txt"), QStringLiteral("x"), 0}};
}

// The default password must stay equal to the one hard-coded in unlock and
// expectDamagedEverywhere. makeTestAlbum seeds the members 1, 2 and 3, which is what
// patternBytes(size, ordinal) checks against.
QString makeProtected(const QTemporaryDir& dir, const char* password = "口令 secret") {
    QList<TestMember> layout = members();
    const SecureBytes secret = pw(password);
    const QString path = makeTestAlbum(dir, layout, QStringLiteral("私密.alb"), &secret);
    return path;
}

// Reads the public index first, because unlockAlbum derives the key from the index's key record
// rather than from the path.
AlbumKey unlock(const QString& path, const char* password = "口令 secret") {
    const auto index = readAlbumIndex(path);
    EXPECT_TRUE(index.ok());
    auto key = unlockAlbum(index.value(), pw(password));
    EXPECT_TRUE(key.ok()) << key.error().message.toStdString();
    return std::move(key).value();
}

// The album's blocks, to be changed and put back with consistent lengths and trailer, so that
// only the encryption can notice.
struct Pieces {
    // The first coverLength bytes of the file, copied before any change.
    QByteArray cover;
    // One entry per member in index order, cut at that member's stored offset and length.
    QList<QByteArray> blocks;
    QList<QByteArray> lines;

    explicit Pieces(const QString& path) {
        const AlbumIndex index = readAlbumIndex(path).value();
        const QByteArray bytes = readAll(path);
        cover = bytes.left(index.coverLength);
        for (const Member& m : index.members)
            blocks.append(bytes.mid(m.offset, m.length));
        lines = lineList(index.storedLines);
    }
    // Lays out the cover and blocks, then the list record and a trailer, recomputing what depends
    // on sizes. A truncated or grown block therefore still matches the lengths line and Z. For
    // example, a 16-byte cover and one 1000-byte block give z = 1017.
    void write(const QString& path) const {
        QList<qint64> lengths{cover.size()};
        QByteArray body = cover;
        for (const QByteArray& block : blocks) {
            lengths.append(block.size());
            body += block;
        }
        QList<QByteArray> record = lines;
        // The cover's length comes first, then each block's current size.
        record[0] = storedLengthsLine(lengths);
        // z is the 1-based position where the list record starts, one past the last body byte.
        const qint64 z = body.size() + 1;
        for (const QByteArray& line : record)
            body += line + "\r\n";
        writeAll(path, body + buildTrailer(z));
    }
};

// XOR with 1 always changes the byte and never the length, so offsets elsewhere stay valid.
void flipByte(QByteArray& bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
}

// Every way of reading the album's members with the right password; each must fail as damaged
// and leave no file behind.
void expectDamagedEverywhere(const QString& path, const char* what) {
    SCOPED_TRACE(what);
    const auto index = readAlbumIndex(path);
    // Whichever stage first notices the damage must call it Damaged; later stages are skipped,
    // since each needs the previous one's result.
    if (!index) {
        EXPECT_EQ(index.error().kind, ErrorKind::Damaged);
        return;
    }
    auto key = unlockAlbum(index.value(), pw("口令 secret"));
    if (!key) {
        EXPECT_EQ(key.error().kind, ErrorKind::Damaged);
        return;
    }
    const auto opened = openAlbum(path, &key.value());
    if (!opened) {
        EXPECT_EQ(opened.error().kind, ErrorKind::Damaged);
        return;
    }
    QTemporaryDir out;
    const auto report = extractAll(path, out.path(), &key.value());
    // Extraction as a whole succeeds; damage shows up per member in the report.
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report->damagedMember);
    // Each of the three members is accounted for exactly once, either written or named as failed.
    EXPECT_EQ(report->writtenPaths.size() + report->failedNames.size(), 3);
    // Only intact members are written, each whole.
    for (const QString& written : report->writtenPaths) {
        // Works out which member a written file is from its name; any name that is not the second
        // or third counts as the first.
        const int ordinal = written.endsWith("歌.mp3") ? 2 : written.endsWith("empty.txt") ? 3 : 1;
        EXPECT_EQ(readAll(written), patternBytes(members()[ordinal - 1].size, ordinal));
    }
    // Hidden files are counted too, so a leftover partial or temporary file would make the count
    // exceed the written paths.
    EXPECT_EQ(QDir(report->folder).entryList(QDir::Files | QDir::Hidden).size(), report->writtenPaths.size());
}

} // namespace

TEST(PasswordAlbum, HoldsNothingInPlain) {
    QTemporaryDir dir;
    QList<TestMember> layout = members();
    const QString source = dir.filePath("marker.txt");
    writeAll(source, kMarker + QByteArray(5000, 'a') + kMarker);
    const SecureBytes secret = pw("口令 secret");
    // Fields in order: target, cover, members, item count, progress callback, password, key
    // derivation limits.
    AssembleRequest request{dir.filePath("m.alb"),
                            kTestCover,
                            {{source, QStringLiteral("标记名字") + QString::fromLatin1(kMarker) + ".txt",
                              QStringLiteral("标记说明") + QString::fromLatin1(kMarker)}},
                            -1,
                            {},
                            &secret,
                            kFastestKdfLimits};
    ASSERT_TRUE(assembleAlbum(request).ok());
    const QByteArray bytes = readAll(request.targetPath);
    EXPECT_FALSE(bytes.contains(kMarker));
    // The Chinese parts of the name and note are looked for in their GBK form, as well as the
    // marker in its Latin-1 form.
    EXPECT_FALSE(bytes.contains(toGbk(QStringLiteral("标记名字")).value()));
    EXPECT_FALSE(bytes.contains(toGbk(QStringLiteral("标记说明")).value()));
    EXPECT_FALSE(bytes.contains(QStringLiteral("口令").toUtf8()));
    EXPECT_FALSE(bytes.contains("secret"));

    // Only its size and member count show before the password is given.
    const auto index = readAlbumIndex(request.targetPath);
    ASSERT_TRUE(index.ok());
    EXPECT_TRUE(index->locked);
    EXPECT_TRUE(index->members[0].name.isEmpty());
    // Sizes stay visible while locked: 5000 + 2 × 18 marker bytes = 5036.
    EXPECT_EQ(index->members[0].plainLength, 5000 + 2 * kMarker.size());
}

TEST(PasswordAlbum, OpensOnlyWithThePassword) {
    QTemporaryDir dir;
    const QString path = makeProtected(dir);
    const auto index = readAlbumIndex(path).value();

    // Checks empty, different case, a trailing space and a prefix. Each is a near miss, and each
    // must give WrongPassword with the same message.
    for (const char* wrong : {"", "口令 Secret", "口令 secret ", "口令"}) {
        const auto key = unlockAlbum(index, pw(wrong));
        ASSERT_FALSE(key.ok()) << wrong;
        EXPECT_EQ(key.error().kind, ErrorKind::WrongPassword) << wrong;
        EXPECT_EQ(key.error().message, QStringLiteral("密码错误"));
    }
    // Without a key, opening, reading and extracting each refuse. Extraction refuses before
    // creating its output folder.
    EXPECT_EQ(openAlbum(path).error().kind, ErrorKind::WrongPassword);
    EXPECT_EQ(readMember(path, 1).error().kind, ErrorKind::WrongPassword);
    EXPECT_EQ(extractAll(path, dir.filePath("out")).error().kind, ErrorKind::WrongPassword);
    EXPECT_FALSE(QDir(dir.filePath("out")).exists());

    const AlbumKey key = unlock(path);
    const auto opened = openAlbum(path, &key);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->members[0].name, QStringLiteral("秘密照片.jpg"));
    EXPECT_EQ(opened->members[0].note, QStringLiteral("只给你看的说明"));
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(readMember(path, m, &key).value(), patternBytes(members()[m - 1].size, m)) << m;
    const auto report = extractAll(path, dir.filePath("out"), &key);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report->writtenPaths.size(), 3);
    EXPECT_EQ(readAll(report->writtenPaths[0]), patternBytes(2 * kChunkSize + 100, 1));
    // extractMember is given a folder that already exists.
    QDir().mkpath(dir.filePath("one"));
    const auto one = extractMember(path, 2, dir.filePath("one"), &key);
    ASSERT_TRUE(one.ok()) << one.error().message.toStdString();
    EXPECT_EQ(readAll(one.value()), patternBytes(1000, 2));
}

TEST(PasswordAlbum, TamperingIsDamageNeverGarbage) {
    QTemporaryDir dir;
    const QString original = makeProtected(dir);
    const Pieces pieces(original);
    // Stream header bytes before the first stored chunk of each block.
    constexpr qsizetype header = 24;
    // Each stored chunk is 17 bytes longer than its plain chunk. The first member's block is 24 +
    // 2 × storedChunk + 117 bytes.
    constexpr qsizetype storedChunk = kChunkSize + 17;

    const struct {
        const char* what;
        std::function<void(Pieces&)> change;
    } cases[] = {
        {"flipped byte in the key record's wrapped key",
         [](Pieces& p) { flipByte(p.lines[2], p.lines[2].size() - 30); }},
        {"flipped digit in the key record's limits", [](Pieces& p) { p.lines[2].replace(5, 1, "2"); }},
        {"flipped byte in a member line", [](Pieces& p) { flipByte(p.lines[4], 40); }},
        {"member lines swapped", [](Pieces& p) { std::swap(p.lines[3], p.lines[4]); }},
        {"flipped byte in a chunk", [](Pieces& p) { flipByte(p.blocks[0], header + 70000); }},
        {"flipped byte in a tag", [](Pieces& p) { flipByte(p.blocks[1], p.blocks[1].size() - 3); }},
        {"flipped byte in the stream header", [](Pieces& p) { flipByte(p.blocks[2], 5); }},
        {"cut at a chunk boundary", [](Pieces& p) { p.blocks[0].truncate(header + storedChunk); }},
        {"final chunk dropped", [](Pieces& p) { p.blocks[0].truncate(header + 2 * storedChunk); }},
        {"middle chunk dropped", [](Pieces& p) { p.blocks[0].remove(header + storedChunk, storedChunk); }},
        {"chunks swapped",
         [](Pieces& p) {
             const QByteArray first = p.blocks[0].mid(header, storedChunk);
             p.blocks[0].replace(header, storedChunk, p.blocks[0].mid(header + storedChunk, storedChunk));
             p.blocks[0].replace(header + storedChunk, storedChunk, first);
         }},
        {"two members swapped", [](Pieces& p) { std::swap(p.blocks[1], p.blocks[2]); }},
        {"garbage after the final chunk", [](Pieces& p) { p.blocks[1] += QByteArray(40, 'g'); }},
        {"block from another album",
         [&](Pieces& p) {
             QTemporaryDir other;
             p.blocks[1] = Pieces(makeProtected(other)).blocks[1];
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from an unchanged copy and overwrites the same t.alb.
        Pieces changed = pieces;
        c.change(changed);
        const QString path = dir.filePath("t.alb");
        changed.write(path);
        expectDamagedEverywhere(path, c.what);
    }
}

// The record is built in memory with limits past kKdfCap: first twice the memory cap, then one
// pass over the cap. Both must round-trip through format and parse, and unwrapKey must then refuse
// them as Damaged.
TEST(PasswordAlbum, LimitsPastTheCapAreRefusedBeforeHashing) {
    KeyRecord record;
    record.limits = {3, kKdfCap.memoryBytes * 2};
    record.salt = QByteArray(16, 's');
    record.albumId = QByteArray(16, 'a');
    record.nonce = QByteArray(24, 'n');
    record.wrapped = QByteArray(48, 'w');
    const auto parsed = parseKeyRecord(formatKeyRecord(record), {});
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(unwrapKey(*parsed, pw("x")).error().kind, ErrorKind::Damaged);
    record.limits = {kKdfCap.operations + 1, 8192};
    EXPECT_EQ(unwrapKey(*parseKeyRecord(formatKeyRecord(record), {}), pw("x")).error().kind,
              ErrorKind::Damaged);
}

TEST(PasswordAlbum, ChangingThePasswordRewrapsOnly) {
    QTemporaryDir dir;
    const QString path = makeProtected(dir);
    QFile::copy(path, dir.filePath("copy.alb"));
    const QByteArray before = readAll(path);
    const AlbumIndex oldIndex = readAlbumIndex(path).value();
    const AlbumKey key = unlock(path);

    const auto changed = changePassword(path, &key, pw("新密码"), kFastestKdfLimits);
    ASSERT_TRUE(changed.ok()) << changed.error().message.toStdString();
    const QByteArray after = readAll(path);
    // listRecordPosition is 1-based, so everything before the list record is compared, cover and
    // member blocks alike.
    EXPECT_EQ(after.left(oldIndex.listRecordPosition - 1), before.left(oldIndex.listRecordPosition - 1));
    const AlbumIndex newIndex = readAlbumIndex(path).value();
    EXPECT_NE(newIndex.storedLines[2], oldIndex.storedLines[2]);
    for (qsizetype i = 3; i < newIndex.storedLines.size(); ++i)
        EXPECT_EQ(newIndex.storedLines[i], oldIndex.storedLines[i]);

    EXPECT_EQ(unlockAlbum(newIndex, pw("口令 secret")).error().kind, ErrorKind::WrongPassword);
    const AlbumKey newKey = unlock(path, "新密码");
    EXPECT_EQ(readMember(path, 1, &newKey).value(), patternBytes(2 * kChunkSize + 100, 1));
    // A copy taken before the change keeps the old password.
    EXPECT_TRUE(unlockAlbum(readAlbumIndex(dir.filePath("copy.alb")).value(), pw("口令 secret")).ok());
}

TEST(PasswordAlbum, RemovingAndAddingRoundTripEveryByte) {
    QTemporaryDir dir;
    const QString path = makeProtected(dir);
    const AlbumKey key = unlock(path);

    // An empty password removes protection, and the returned key is then invalid.
    const auto removed = changePassword(path, &key, SecureBytes(), kFastestKdfLimits);
    ASSERT_TRUE(removed.ok()) << removed.error().message.toStdString();
    EXPECT_FALSE(removed->isValid());
    const auto plain = readAlbumIndex(path);
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->hasPassword());
    // With the password gone, there is no key record text, and names and notes read without a key.
    EXPECT_TRUE(plain->passwordLine.isEmpty());
    EXPECT_EQ(plain->members[0].name, QStringLiteral("秘密照片.jpg"));
    EXPECT_EQ(plain->members[0].note, QStringLiteral("只给你看的说明"));
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(readMember(path, m).value(), patternBytes(members()[m - 1].size, m)) << m;

    // The album is plain at this point, so no key is passed when adding a password.
    const auto added = changePassword(path, nullptr, pw("又一个"), kFastestKdfLimits);
    ASSERT_TRUE(added.ok());
    EXPECT_TRUE(readAlbumIndex(path)->locked);
    const AlbumKey again = unlock(path, "又一个");
    // The key returned by adding a password carries the same album id that unlocking later
    // derives.
    EXPECT_EQ(again.albumId, added->albumId);
    const auto opened = openAlbum(path, &again);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->members[2].note, QStringLiteral("x"));
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(readMember(path, m, &again).value(), patternBytes(members()[m - 1].size, m)) << m;
}

TEST(PasswordAlbum, EditingANoteKeepsItSealed) {
    QTemporaryDir dir;
    const QString path = makeProtected(dir);
    const AlbumKey key = unlock(path);
    // Editing a sealed list record needs the key. The fields are the 1-based member, the new name
    // and the new note.
    EXPECT_EQ(rewriteListRecord(path, {2, "new.mp3", "note"}).error().kind, ErrorKind::WrongPassword);
    ASSERT_TRUE(rewriteListRecord(path, {2, QStringLiteral("新歌.mp3"), kMarker}, &key).ok());
    EXPECT_FALSE(readAll(path).contains(kMarker));
    const auto opened = openAlbum(path, &key);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->members[1].name, QStringLiteral("新歌.mp3"));
    EXPECT_EQ(opened->members[1].note, QString::fromLatin1(kMarker));
}

TEST(Keyring, OneEntryPerAlbumWipedOnClear) {
    QTemporaryDir dir;
    const QString path = makeProtected(dir);
    Keyring keyring;
    EXPECT_EQ(keyring.key(path), nullptr);
    keyring.remember(path, unlock(path), pw("口令 secret"));
    // The same file reached through "/./" must find the same entry.
    const QString sameAlbum = dir.path() + "/./" + QStringLiteral("私密.alb");
    ASSERT_NE(keyring.key(sameAlbum), nullptr);
    EXPECT_TRUE(readMember(path, 2, keyring.key(sameAlbum)).ok());
    EXPECT_EQ(keyring.password(path), QStringLiteral("口令 secret"));
    keyring.clear();
    EXPECT_TRUE(keyring.isEmpty());
    EXPECT_EQ(keyring.key(path), nullptr);
    // After clear, the password lookup gives no value, not an empty string.
    EXPECT_FALSE(keyring.password(path).has_value());
}

TEST(PasswordAlbum, AFullDiskLeavesTheOldAlbum) {
    QTemporaryDir dir;
    const QString path = makeProtected(dir);
    const QByteArray before = readAll(path);
    // Both sources are written before the size limit is set; each is larger than the limit.
    writeAll(dir.filePath("big.bin"), patternBytes(400000, 9));
    writeAll(dir.filePath("big2.bin"), patternBytes(400000, 8));
    const SecureBytes secret = pw("x");
    {
        // Files written while this is alive are capped at 300000 bytes, so the second member
        // cannot fit.
        const ScopedFileSizeLimit full(300000);
        AssembleRequest request{path,
                                kTestCover,
                                {{dir.filePath("big.bin"), "a", ""}, {dir.filePath("big2.bin"), "b", ""}},
                                -1,
                                {},
                                &secret,
                                kFastestKdfLimits};
        const auto made = assembleAlbum(request);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error().kind, ErrorKind::Io);
        EXPECT_FALSE(made.error().message.isEmpty());
    }
    EXPECT_EQ(readAll(path), before);
    // The sources of the original album sit in src/, a folder that QDir::Files does not count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // the album and the two sources
}
