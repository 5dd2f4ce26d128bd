/*
 * Tests the album format at its edges: every character with a GBK form must come back from names
 * and notes, and a member line that is not valid GBK must still be read. Block lengths must be
 * digits only, and only stored lengths some plain length produces are accepted. Members at chunk
 * and 1 MiB boundaries must come back whole, password albums must report progress in order, and a
 * huge record without its marker must be refused early. replaceLine1 and ZerosWithTrailer build
 * the damaged files these tests read.
 */
#include "AlbumTestSupport.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"
#include "core/album/GbkText.h"
#include "core/album/ListScrambler.h"

#include <QThread>

#include <set>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

SecureBytes pw(const char* text) {
    return SecureBytes::fromText(QString::fromUtf8(text));
}

// The plain album at path with line 1 replaced by the scrambled text given.
void replaceLine1(const QString& path, const QByteArray& plainLine1) {
    const AlbumIndex index = readAlbumIndex(path).value();
    const QByteArray bytes = readAll(path);
    QByteArray record = scramble(plainLine1, kListKey) + "\r\n";
    for (qsizetype i = 1; i < index.storedLines.size(); ++i)
        record += index.storedLines[i] + "\r\n";
    writeAll(path,
             bytes.left(index.listRecordPosition - 1) + record + buildTrailer(index.listRecordPosition));
}

} // namespace

TEST(AlbumText, EveryCharacterTheWriterAcceptsComesBack) {
    // One table: every character with a GBK form, alone and inside member lines as stored.
    QString accepted;
    // Surrogates, the backtick, CR and LF are left out: the backtick separates a member line's
    // fields, and CR LF ends lines of the record.
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u) || u == u'`' || u == u'\r' || u == u'\n')
            continue;
        const QString one(QChar(static_cast<char16_t>(u)));
        const auto gbk = toGbk(one);
        if (!gbk)
            continue;
        accepted += one;
        ASSERT_EQ(fromGbk(*gbk), one) << "U+" << std::hex << static_cast<unsigned>(u);
    }
    EXPECT_TRUE(accepted.contains(QStringLiteral("€")));
    // More than 21000 characters of the BMP have a GBK form, the euro sign among them.
    EXPECT_GT(accepted.size(), 21000);
    for (qsizetype at = 0; at < accepted.size(); at += 500) {
        const QString piece = accepted.mid(at, 500);
        const auto line = encodeMemberLine(1, piece, piece, 1);
        ASSERT_TRUE(line.has_value());
        const auto fields = splitMemberLine(decodeNumberList(*line).value());
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->first, piece) << at;
        EXPECT_EQ(fields->second, piece) << at;
    }

    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{QStringLiteral("€uro.txt"), QStringLiteral("价格 €5"), 3}});
    const auto index = readAlbumIndex(path);
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(index->members[0].name, QStringLiteral("€uro.txt"));
    EXPECT_EQ(index->members[0].note, QStringLiteral("价格 €5"));
}

TEST(AlbumText, AnIndexReadsEveryNameAsItWasStoredADamagedOneToo) {
    // Every character with a GBK form, across many members of one album read at once, and one
    // member line whose bytes are not GBK among them: it shows what it can, the rest read as before.
    QString accepted;
    for (char32_t u = 1; u < 0x10000; ++u) {
        const QString one(QChar(static_cast<char16_t>(u)));
        if (!QChar::isSurrogate(u) && u != u'`' && u != u'\r' && u != u'\n' && toGbk(one))
            accepted += one;
    }
    QList<TestMember> layout;
    for (qsizetype at = 0; at < accepted.size(); at += 300)
        layout.append({accepted.mid(at, 300), accepted.mid(at + 150, 300), 1});
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, layout);
    const AlbumIndex stored = readAlbumIndex(path).value();
    const qsizetype damaged = 2 + 5; // member 5's line
    const QByteArray record = stored.storedLines.replacing(damaged, encodeNumberList("9`\x81\x20"
                                                                                     "bad\xFF\xA1\xA1`\x80"));
    writeAll(path, readAll(path).left(stored.listRecordPosition - 1) + record +
                       buildTrailer(stored.listRecordPosition));

    const auto index = readAlbumIndex(path);
    ASSERT_TRUE(index.ok()) << index.error().message.toStdString();
    ASSERT_EQ(index->members.size(), layout.size());
    for (qsizetype m = 0; m < layout.size(); ++m) {
        const Member member = index->members[m];
        if (m == 4) {
            // Bytes with no GBK meaning read as replacement characters and the rest as GBK, and
            // the other members read as stored.
            EXPECT_EQ(member.name, QStringLiteral("\uFFFDbad\uFFFD\u3000"));
            EXPECT_EQ(member.note, QStringLiteral("€"));
            continue;
        }
        EXPECT_EQ(member.name, layout[m].name) << m;
        EXPECT_EQ(member.note, layout[m].note) << m;
    }
}

TEST(AlbumText, BlockLengthsAreDigitsOnly) {
    // A sign, a point, white space, a hexadecimal or exponent form, an empty length and a
    // non-ASCII digit each make the index Damaged.
    const QByteArray bad[] = {"4.4", "+4", "4.", "\t4", "4\t", "-0", "0x4", "4e0", "", " 4", "٤"};
    for (const QByteArray& length : bad) {
        QTemporaryDir dir;
        const QString path = makeTestAlbum(dir, {{"a.txt", "", 4}});
        replaceLine1(path, "RWLYXC16 " + length);
        const auto index = readAlbumIndex(path);
        ASSERT_FALSE(index.ok()) << length.toStdString();
        EXPECT_EQ(index.error().kind, ErrorKind::Damaged) << length.toStdString();
    }
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{"a.txt", "", 4}});
    replaceLine1(path, "RWLYXC16 04"); // digits, even with a leading zero, are a whole number
    EXPECT_TRUE(readAlbumIndex(path).ok());
}

TEST(AlbumStoredLengths, OnlyTheWritersLengthsAreAccepted) {
    // Every stored length up to a little past two read batches of 1 MiB.
    constexpr qint64 kLimit = 2 * (qint64(1) << 20) + 3 * kChunkSize;
    std::set<qint64> written;
    for (qint64 plain = 0; plain <= kLimit; ++plain) {
        written.insert(encryptedLength(plain));
        ASSERT_EQ(plainLengthOf(encryptedLength(plain)), plain);
    }
    for (qint64 stored = 0; stored <= encryptedLength(kLimit); ++stored)
        ASSERT_EQ(plainLengthOf(stored).has_value(), written.count(stored) == 1) << stored;
    // Two stored lengths that no plain length produces are refused.
    EXPECT_FALSE(plainLengthOf(65594).has_value());
    EXPECT_FALSE(plainLengthOf(1048889).has_value());
}

TEST(AlbumStoredLengths, MembersAtChunkAndBatchBoundariesComeBackWhole) {
    const qsizetype mib = qsizetype(1) << 20;
    // Sizes one below, at and one above the chunk size and 1 MiB.
    const QList<qsizetype> sizes{kChunkSize - 1, kChunkSize, kChunkSize + 1, mib - 1, mib, mib + 1};
    QList<TestMember> layout;
    for (qsizetype size : sizes)
        layout.append({QStringLiteral("%1.bin").arg(size), QString(), size});
    QTemporaryDir dir;
    const SecureBytes secret = pw("界");
    const QString path = makeTestAlbum(dir, layout, QStringLiteral("b.alb"), &secret);
    const auto index = readAlbumIndex(path);
    ASSERT_TRUE(index.ok());
    const auto key = unlockAlbum(index.value(), secret);
    ASSERT_TRUE(key.ok());
    // With the key, extractAll decrypts each member as it writes it.
    const auto report = extractAll(path, dir.filePath("out"), &key.value());
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report->writtenPaths.size(), sizes.size());
    for (int m = 0; m < sizes.size(); ++m)
        EXPECT_EQ(readAll(report->writtenPaths[m]), patternBytes(sizes[m], m + 1)) << sizes[m];
}

TEST(AlbumProgress, PasswordAlbumsReportEveryMemberOnceInOrder) {
    QTemporaryDir dir;
    const SecureBytes secret = pw("进度");
    AssembleRequest request;
    request.targetPath = dir.filePath("p.alb");
    request.cover = kTestCover;
    request.password = &secret;
    request.kdfLimits = kFastestKdfLimits;
    for (int i = 1; i <= 8; ++i) {
        // Large first members, small later ones: helpers finish out of order.
        const QString source = dir.filePath(QStringLiteral("%1.bin").arg(i));
        writeAll(source, patternBytes(i <= 2 ? 3 << 20 : 1000, i));
        request.members.append({source, QStringLiteral("%1.bin").arg(i), QString()});
    }
    QList<int> seen;
    bool otherThread = false;
    QThread* const caller = QThread::currentThread();
    // The callback records each index it is given and notes whether it ever ran on a thread other
    // than the caller's; the total must always be 8.
    request.progress = [&](int i, int n) {
        EXPECT_EQ(n, 8);
        otherThread = otherThread || QThread::currentThread() != caller;
        seen.append(i);
    };
    ASSERT_TRUE(assembleAlbum(request).ok());
    // The indexes come strictly in order up to 9, one past the eight members, even though the
    // helpers finish out of order.
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(otherThread);
}

namespace {

// A file of zeros with a valid trailer (Z = 1), served without holding it; counts what is read.
class ZerosWithTrailer : public QIODevice {
public:
    // Opens itself read-only at once, so the reader can use it like a file on disk.
    explicit ZerosWithTrailer(qint64 zeros) : zeros_(zeros) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    // Reports the full size of zeros_ zero bytes plus the trailer, without holding any of them.
    qint64 size() const override { return zeros_ + kTrailerSize; }
    // Counts every byte handed to the reader, to show how little of the file was read.
    qint64 handedOut = 0;

protected:
    // Serves bytes from the current position: positions below zeros_ give zero, later ones the
    // matching byte of a trailer built for Z = 1, and the count is clipped at the end of the file.
    qint64 readData(char* data, qint64 maxSize) override {
        const QByteArray trailer = buildTrailer(1);
        const qint64 at = pos();
        const qint64 count = std::min(maxSize, size() - at);
        for (qint64 i = 0; i < count; ++i)
            data[i] = at + i < zeros_ ? '\0' : trailer[at + i - zeros_];
        handedOut += count;
        return count;
    }
    // The device is read-only, so every write is refused.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 zeros_;
};

} // namespace

TEST(AlbumBadRecords, AHugeRecordWithoutTheMarkerIsRefusedFromItsFirstBytes) {
    // With Z = 1, all 256 MiB of zeros before the trailer form the list record, and the reader
    // must refuse it after handing out under 64 KiB.
    ZerosWithTrailer file(qint64(256) << 20);
    const auto index = readAlbumIndex(file);
    ASSERT_FALSE(index.ok());
    EXPECT_EQ(index.error().kind, ErrorKind::NotRecognised);
    EXPECT_LT(file.handedOut, 64 * 1024);
}
