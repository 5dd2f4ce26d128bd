// tests/fixtures/password-before.alb was made by lyalbum-cli before any later change to the format
// (make --password-stdin --note 海边.jpg=夏天的海 海边.jpg 歌.mp3 空.txt, members of
// patternBytes(3000, 1), patternBytes(5, 2) and nothing). Albums users already have must keep
// opening: if a change to the writer and the reader breaks this file, it breaks theirs too.

#include "AlbumTestSupport.h"
#include "core/album/AlbumEdit.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include <QFile>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

const QString kKeptAlbum = QStringLiteral(LYALBUM_FIXTURES_DIR "/password-before.alb");
const char kKeptPassword[] = "旧相册 pw";

SecureBytes pw(const char* text) {
    return SecureBytes::fromText(QString::fromUtf8(text));
}

// The key record's limits as stored: passes and memory bytes, the second and third fields.
QList<QByteArray> storedLimits(const QString& albumPath) {
    const auto line = readPasswordLine(albumPath);
    EXPECT_TRUE(line.ok());
    return line.ok() ? line->split(' ').mid(1, 2) : QList<QByteArray>{};
}

} // namespace

TEST(KeptPasswordAlbum, OpensListsAndExtractsByteForByte) {
    const auto index = readAlbumIndex(kKeptAlbum);
    ASSERT_TRUE(index.ok()) << index.error().message.toStdString();
    ASSERT_TRUE(index->hasPassword());

    EXPECT_EQ(unlockAlbum(index.value(), pw("旧相册 PW")).error().kind, ErrorKind::WrongPassword);
    auto key = unlockAlbum(index.value(), pw(kKeptPassword));
    ASSERT_TRUE(key.ok()) << key.error().message.toStdString();

    const auto opened = openAlbum(kKeptAlbum, &key.value());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    const struct {
        QString name;
        QString note;
        QByteArray bytes;
    } expected[] = {{QStringLiteral("海边.jpg"), QStringLiteral("夏天的海"), patternBytes(3000, 1)},
                    {QStringLiteral("歌.mp3"), QString(), patternBytes(5, 2)},
                    {QStringLiteral("空.txt"), QString(), QByteArray()}};
    ASSERT_EQ(opened->members.size(), 3);
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(opened->members[m].name, expected[m].name);
        EXPECT_EQ(opened->members[m].note, expected[m].note);
        EXPECT_EQ(opened->members[m].plainLength, expected[m].bytes.size());
    }

    QTemporaryDir out;
    const auto report = extractAll(kKeptAlbum, out.path(), &key.value());
    ASSERT_TRUE(report.ok()) << report.error().message.toStdString();
    ASSERT_EQ(report->writtenPaths.size(), 3);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(readAll(report->writtenPaths[m]), expected[m].bytes) << m;
}

TEST(KeptPasswordAlbum, NewAlbumsUseTheRealKeyDerivationLimits) {
    // Three passes over 128 MiB: what the kept album holds and what every new album must hold.
    EXPECT_EQ(storedLimits(kKeptAlbum), (QList<QByteArray>{"3", "134217728"}));

    QTemporaryDir dir;
    writeAll(dir.filePath("a.txt"), "abc");
    const SecureBytes secret = pw("新的");
    AssembleRequest request;
    request.targetPath = dir.filePath("new.alb");
    request.members = {{dir.filePath("a.txt"), QStringLiteral("a.txt"), QString()}};
    request.password = &secret;
    ASSERT_TRUE(assembleAlbum(request).ok());
    EXPECT_EQ(storedLimits(request.targetPath), (QList<QByteArray>{"3", "134217728"}));

    // A password changed later is wrapped under the same limits.
    const auto index = readAlbumIndex(request.targetPath);
    ASSERT_TRUE(index.ok());
    const auto key = unlockAlbum(index.value(), secret);
    ASSERT_TRUE(key.ok());
    ASSERT_TRUE(changePassword(request.targetPath, &key.value(), pw("再换")).ok());
    EXPECT_EQ(storedLimits(request.targetPath), (QList<QByteArray>{"3", "134217728"}));
}
