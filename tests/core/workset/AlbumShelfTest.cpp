/*
 * Checks AlbumShelf's reads of album members, with and without a password. It covers the index
 * with member notes, whole members, heads that may run past the request and tails that are exact.
 * It also checks failures for a member past the last one and for a password album whose key the
 * keyring lacks. ShelfAlbum builds a three-member album in a temporary folder and, when a password
 * is used, remembers the key in the Keyring the shelf reads from.
 */
#include "core/workset/AlbumShelf.h"

#include "AlbumMaking.h"
#include "core/album/AlbumWriter.h"
#include "core/album/Keyring.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::album;

namespace {

// Bytes that differ by position and seed, so a wrong member or a wrong offset shows up as a
// mismatch rather than passing by chance.
QByteArray pattern(qint64 size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13) % 251);
    return bytes;
}

// Three members: small, a little over one encryption chunk, and several chunks long.
struct ShelfAlbum {
    QTemporaryDir dir;
    QList<QByteArray> contents{pattern(1000, 1), pattern(70'000, 2), pattern(600'000, 3)};
    QString path;
    Keyring keyring;

    explicit ShelfAlbum(bool withPassword) {
        QList<test::MemberBytes> members;
        for (int i = 0; i < contents.size(); ++i)
            members.append(
                {QStringLiteral("m%1.bin").arg(i + 1), QStringLiteral("说明%1").arg(i + 1), contents[i]});
        const QString password = withPassword ? QStringLiteral("口令") : QString();
        AlbumKey key;
        path = test::makeAlbumOfBytes(dir.path(), QStringLiteral("书架.alb"), members, password, &key);
        // Only the password album's key is remembered; it is moved here, so from then on the shelf
        // reaches it only through the keyring.
        if (withPassword)
            keyring.remember(path, std::move(key), SecureBytes::fromText(password));
    }
};

} // namespace

TEST(AlbumShelf, ReadsMembersWholeAndTheirHeadsAndTailsOnly) {
    for (const bool withPassword : {false, true}) {
        ShelfAlbum album(withPassword);
        workset::AlbumShelf shelf(album.keyring);
        ASSERT_TRUE(shelf.index(album.path).ok()) << withPassword;
        EXPECT_EQ(shelf.index(album.path)->members[1].note, QStringLiteral("说明2"));
        for (int m = 1; m <= 3; ++m) {
            const QByteArray& content = album.contents[m - 1];
            const auto whole = shelf.read(album.path, m);
            ASSERT_TRUE(whole.ok()) << withPassword << m;
            EXPECT_EQ(whole.value(), content);
            const auto head = shelf.readHead(album.path, m, 4096);
            ASSERT_TRUE(head.ok()) << withPassword << m;
            // At least what was asked (all of a shorter member), and only the member's own bytes.
            EXPECT_GE(head->size(), std::min<qint64>(4096, content.size()));
            EXPECT_LT(head->size(), content.size() + 1);
            // Whatever extra the head returns must still be the member's own opening bytes.
            EXPECT_EQ(head.value(), content.left(head->size()));
            // The tail an ID3v1 tag lives in: exactly the last bytes (or all of a shorter member).
            for (const qint64 wanted : {qint64(128), qint64(5000)}) {
                const auto tail = shelf.readTail(album.path, m, wanted);
                ASSERT_TRUE(tail.ok()) << withPassword << m << wanted;
                // right(wanted) gives the whole member when the member is shorter, as for the
                // 1000-byte member with 5000 wanted.
                EXPECT_EQ(tail.value(), content.right(wanted)) << withPassword << m << wanted;
            }
        }
        // Only three members were written, so partial reads of member 4 must fail.
        EXPECT_FALSE(shelf.readHead(album.path, 4, 10).ok());
        EXPECT_FALSE(shelf.readTail(album.path, 4, 10).ok());
    }
}

TEST(AlbumShelf, APasswordAlbumWithoutItsKeyGivesNothing) {
    ShelfAlbum album(true);
    Keyring empty;
    workset::AlbumShelf shelf(empty);
    EXPECT_FALSE(shelf.index(album.path).ok());
    EXPECT_FALSE(shelf.read(album.path, 1).ok());
    EXPECT_FALSE(shelf.readHead(album.path, 1, 100).ok());
    EXPECT_FALSE(shelf.readTail(album.path, 1, 100).ok());
    // A path with no file behind it fails to index as well.
    EXPECT_FALSE(workset::AlbumShelf(empty).index(album.dir.filePath(QStringLiteral("无.alb"))).ok());
}
