// The compact shape an index keeps of its list record: the record as stored with its line starts,
// and the member table. What comes out must be exactly what went in, and rewrites must change no
// byte they do not mean to.

#include "AlbumTestSupport.h"
#include "core/album/AlbumEdit.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

struct Row {
    QString name;
    QString note;
    qint64 length;
};

// Names and notes of every kind: empty, ASCII, Chinese, the euro sign, outside the BMP, long.
const QList<Row> kRows{
    {"", "", 0},
    {"a.jpg", "", 7},
    {"", "只有说明", 0},
    {QStringLiteral("夜曲.mp3"), QStringLiteral("周末 €5"), 123456789},
    {QStringLiteral("😀.png"), QStringLiteral("𠀋"), 1},
    {QString(300, u'长'), QString(1000, u'x'), 65536},
};

// What splitting at CR LF gives: a last line without one counts, nothing after a final CR LF.
QList<QByteArray> splitAtCrLf(const QByteArray& record) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < record.size()) {
        const qsizetype end = record.indexOf("\r\n", start);
        lines.append(record.mid(start, (end < 0 ? record.size() : end) - start));
        start = end < 0 ? record.size() : end + 2;
    }
    return lines;
}

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray record;
    for (const QByteArray& line : lines)
        record += line + "\r\n";
    return record;
}

SecureBytes pw(const char* text) {
    return SecureBytes::fromText(QString::fromUtf8(text));
}

} // namespace

TEST(MemberTable, EveryMemberComesBackAsAppended) {
    for (const bool sealed : {false, true}) {
        constexpr qint64 kFirst = 16;
        MemberTable table(kFirst, sealed);
        QList<Row> appended;
        for (int i = 0; i < 600; ++i) {
            Row row = kRows[i % kRows.size()];
            // Sealed blocks are at least a header and a tag long.
            row.length = sealed ? encryptedLength(row.length + i) : row.length + i;
            table.append(row.name, row.note, row.length);
            appended.append(row);
        }
        table.squeeze();
        ASSERT_EQ(table.size(), appended.size());
        qint64 offset = kFirst;
        qsizetype i = 0;
        for (const Member& member : table) {
            const Row& row = appended[i];
            EXPECT_EQ(member.name, row.name) << i;
            EXPECT_EQ(member.note, row.note) << i;
            EXPECT_EQ(member.offset, offset) << i;
            EXPECT_EQ(member.length, row.length) << i;
            EXPECT_EQ(member.plainLength, sealed ? plainLengthOf(row.length).value() : row.length) << i;
            EXPECT_EQ(table.at(i).name, row.name);
            offset += row.length;
            ++i;
        }
        EXPECT_EQ(i, appended.size());
    }

    // Blocks known before their names (a locked album): names come in order, the rest read empty.
    MemberTable locked(QList<qint64>{10, 10, 60, 61}, true);
    ASSERT_EQ(locked.size(), 3);
    for (int round = 0; round < 2; ++round) {
        locked.clearNamesAndNotes();
        locked.appendNameAndNote(QStringLiteral("甲"), QStringLiteral("一"));
        locked.appendNameAndNote(QString(), QStringLiteral("二"));
        const QList<std::pair<QString, QString>> texts{{QStringLiteral("甲"), QStringLiteral("一")},
                                                       {QString(), QStringLiteral("二")},
                                                       {QString(), QString()}};
        const QList<std::pair<qint64, qint64>> blocks{{10, 0}, {10, 50}, {60, 1}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(locked[i].name, texts[i].first) << i;
            EXPECT_EQ(locked[i].note, texts[i].second) << i;
            EXPECT_EQ(locked[i].offset, blocks[i].first) << i;
            EXPECT_EQ(locked[i].length, blocks[i].second) << i;
            EXPECT_EQ(locked[i].plainLength, plainLengthOf(blocks[i].second).value_or(0)) << i;
        }
    }

    const MemberTable empty;
    EXPECT_TRUE(empty.isEmpty());
    for (const Member& member : empty)
        ADD_FAILURE() << member.name.toStdString();
}

TEST(StoredLines, LinesAndRewritesAreThoseOfSplittingAtCrLf) {
    const struct {
        QByteArray record;
        qsizetype maxLines;
    } cases[] = {
        {"one\r\ntwo\r\nthree\r\n", 10},
        {"one\r\ntwo\r\nthree", 10},     // the last line without CR LF
        {"one\r\n\r\n\r\nfour\r\n", 10}, // empty lines
        {"a\rb\r\nc\nd\r\r\n\n\r", 10},  // a lone CR or LF belongs to its line
        {"\r\n", 10},
        {"x", 10},
        {"one\r\ntwo\r\nthree\r\nextra\r\nlast", 3}, // lines past those wanted stay in the record
        {"one\r\ntwo\r\nthree\r\nextra\r\n", 2},
    };
    for (const auto& c : cases) {
        const std::string what = c.record.toStdString();
        const QList<QByteArray> all = splitAtCrLf(c.record);
        const StoredLines lines(c.record, c.maxLines);
        EXPECT_EQ(lines.record(), c.record);
        ASSERT_EQ(lines.size(), std::min(all.size(), c.maxLines)) << what;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], all[i]) << what << " line " << i;
            EXPECT_EQ(lines.view(i), all[i]) << what << " line " << i;
            EXPECT_EQ(lines.value(i), all[i]) << what << " line " << i;
            // A rewrite ends every line, the last one too, and keeps every other line byte for byte.
            QList<QByteArray> changed = all;
            changed[i] = "NEW";
            EXPECT_EQ(lines.replacing(i, "NEW"), joined(changed)) << what << " line " << i;
            EXPECT_EQ(lines.replacing(i, all[i]), joined(all)) << what << " line " << i;
        }
        EXPECT_EQ(lines.value(-1), QByteArray());
        EXPECT_EQ(lines.value(lines.size()), QByteArray());
    }
    EXPECT_TRUE(StoredLines().isEmpty());
}

TEST(AlbumIndexTables, ManyMembersReadBackAndAnEditRewritesOnlyItsLine) {
    const SecureBytes secret = pw("许多");
    for (const SecureBytes* password : {static_cast<const SecureBytes*>(nullptr), &secret}) {
        SCOPED_TRACE(password ? "with a password" : "plain");
        QTemporaryDir dir;
        QList<TestMember> layout;
        for (int i = 0; i < 300; ++i) {
            const Row& row = kRows[i % kRows.size()];
            // Names the writer can store: GBK has no form for the characters outside the BMP.
            const bool outsideGbk = row.name.startsWith(QStringLiteral("😀"));
            layout.append({outsideGbk ? QStringLiteral("第%1张.png").arg(i) : row.name,
                           outsideGbk ? QString() : row.note, i % 5});
        }
        const QString path = makeTestAlbum(dir, layout, QStringLiteral("many.alb"), password);
        AlbumKey key;
        if (password)
            key = unlockAlbum(readAlbumIndex(path).value(), *password).value();
        const AlbumKey* keyOrNull = password ? &key : nullptr;
        const auto opened = openAlbum(path, keyOrNull);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        ASSERT_EQ(opened->members.size(), layout.size());
        qint64 offset = opened->coverLength;
        for (int m = 0; m < layout.size(); ++m) {
            const Member member = opened->members[m];
            EXPECT_EQ(member.name, layout[m].name) << m;
            EXPECT_EQ(member.note, layout[m].note) << m;
            EXPECT_EQ(member.plainLength, layout[m].size) << m;
            EXPECT_EQ(member.offset, offset) << m;
            offset += member.length;
            EXPECT_EQ(readMember(path, opened.value(), m + 1, keyOrNull).value(),
                      patternBytes(layout[m].size, m + 1))
                << m;
        }
        EXPECT_EQ(offset, opened->listRecordPosition - 1);

        // Lines after the member lines and a record without a final CR LF are kept by an edit.
        const QByteArray before = readAll(path);
        const qint64 z = opened->listRecordPosition;
        const QByteArray record = before.mid(z - 1, before.size() - kTrailerSize - (z - 1));
        ASSERT_TRUE(record.endsWith("\r\n"));
        writeAll(path, before.left(z - 1) + record + "kept\r\nlast" + buildTrailer(z));
        const QList<QByteArray> lines = splitAtCrLf(record + "kept\r\nlast");

        ASSERT_TRUE(
            rewriteListRecord(path, {150, QStringLiteral("新名字.jpg"), QStringLiteral("新说明")}, keyOrNull)
                .ok());
        const QByteArray after = readAll(path);
        EXPECT_EQ(after.left(z - 1), before.left(z - 1));
        const QList<QByteArray> rewritten =
            splitAtCrLf(after.mid(z - 1, after.size() - kTrailerSize - (z - 1)));
        ASSERT_EQ(rewritten.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i != 2 + 150) {
                EXPECT_EQ(rewritten[i], lines[i]) << "line " << i + 1;
            }
        }
        EXPECT_TRUE(after.chopped(kTrailerSize).endsWith("last\r\n"));
        const auto edited = openAlbum(path, keyOrNull);
        ASSERT_TRUE(edited.ok());
        for (int m = 0; m < layout.size(); ++m) {
            EXPECT_EQ(edited->members[m].name, m == 149 ? QStringLiteral("新名字.jpg") : layout[m].name) << m;
            EXPECT_EQ(edited->members[m].note, m == 149 ? QStringLiteral("新说明") : layout[m].note) << m;
        }
    }
}
