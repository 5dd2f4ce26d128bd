/*
 * Checks SharedThumbnails, a cache of PNG pictures under a root folder, split into "normal" and
 * "large" and named by the MD5 of the photo's file URI. The fixture writes a 400 × 300 photo whose
 * name has spaces and non-ASCII letters, and builds a cache whose root does not exist yet. Tests
 * store pictures, then check what find returns, the file and folder modes, and when an entry
 * counts as stale or as another file's.
 */
#include "core/imaging/SharedThumbnails.h"

#include "PhotoMaking.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::imaging;

namespace {

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions modeOf(const QString& path) {
    // The user, group and other bits only (Qt repeats the owner's bits as the user's).
    return QFileInfo(path).permissions() &
           (kOwnerOnlyFolder | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
            QFile::WriteOther | QFile::ExeOther);
}

// Members are built in declaration order, so dir must come before the paths made from it, and root
// before the cache given it.
struct CacheFixture : ::testing::Test {
    QTemporaryDir dir;
    QString photo = dir.filePath("假期 照片.jpg");
    QString root = dir.filePath("cache/thumbnails");
    SharedThumbnails cache{root};

    CacheFixture() { test::writeAll(photo, test::encodePicture(test::quarters(400, 300))); }
    QString cacheFile(const char* folder) const {
        return root + '/' + folder + '/' + SharedThumbnails::fileNameFor(SharedThumbnails::uriOf(photo));
    }
};

} // namespace

TEST(SharedThumbnailNames, AreTheMd5OfTheFileUri) {
    // The worked example freedesktop.org gives for thumbnail names.
    EXPECT_EQ(SharedThumbnails::fileNameFor(QStringLiteral("file:///home/jens/photos/me.png")),
              QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(SharedThumbnails::uriOf(QStringLiteral("/tmp/a b/照片.jpg")),
              QStringLiteral("file:///tmp/a%20b/%E7%85%A7%E7%89%87.jpg"));
}

TEST_F(CacheFixture, AStoredPictureIsFoundForTheSameFileOnly) {
    EXPECT_FALSE(cache.find(photo, 97).has_value());
    ASSERT_TRUE(cache.store(photo, test::quarters(400, 300), QSize(400, 300), 97));

    // "normal" holds at most 128 pixels a side; private to the user, written whole.
    ASSERT_TRUE(QFileInfo::exists(cacheFile("normal")));
    EXPECT_EQ(modeOf(cacheFile("normal")), kOwnerOnlyFile);
    EXPECT_EQ(modeOf(root), kOwnerOnlyFolder);
    EXPECT_EQ(modeOf(root + "/normal"), kOwnerOnlyFolder);
    EXPECT_EQ(QDir(root + "/normal").entryList(QDir::Files),
              QStringList{QFileInfo(cacheFile("normal")).fileName()});

    const auto found = cache.find(photo, 97);
    ASSERT_TRUE(found.has_value());
    // 400 × 300 fitted into the 128-pixel "normal" size gives 128 × 96. A box of 200 instead goes
    // to "large" at 256 a side, giving 256 × 192.
    EXPECT_EQ(found->size(), QSize(128, 96));
    EXPECT_EQ(found->text("Thumb::URI"), SharedThumbnails::uriOf(photo));
    EXPECT_EQ(SharedThumbnails::recordedPhotoSize(*found), QSize(400, 300));

    // A larger box is served from "large", which has nothing yet.
    EXPECT_FALSE(cache.find(photo, 200).has_value());
    ASSERT_TRUE(cache.store(photo, test::quarters(400, 300), QSize(400, 300), 200));
    EXPECT_EQ(cache.find(photo, 200)->size(), QSize(256, 192));
}

TEST_F(CacheFixture, AChangedFileMakesItsPictureStaleUntilStoredAgain) {
    ASSERT_TRUE(cache.store(photo, test::quarters(400, 300), QSize(400, 300), 97));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving the photo's modification time an hour back makes it differ from when the picture was
    // stored, so find rejects the picture.
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(cache.find(photo, 97).has_value());

    ASSERT_TRUE(cache.store(photo, test::quarters(200, 100), QSize(200, 100), 97));
    const auto found = cache.find(photo, 97);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), QSize(128, 64));
}

TEST_F(CacheFixture, APictureOfAnotherFileAtTheNameIsNotUsed) {
    ASSERT_TRUE(QDir().mkpath(root + "/normal"));
    QImage foreign = test::quarters(128, 96);
    foreign.setText("Thumb::URI", "file:///somewhere/else.jpg");
    // Thumb::MTime matches the photo, so the rejection can only come from the URI.
    foreign.setText("Thumb::MTime", QString::number(QFileInfo(photo).lastModified().toSecsSinceEpoch()));
    ASSERT_TRUE(foreign.save(cacheFile("normal"), "png"));
    EXPECT_FALSE(cache.find(photo, 97).has_value());

    test::writeAll(cacheFile("normal"), "not a png");
    EXPECT_FALSE(cache.find(photo, 97).has_value());
    // Storing replaces what is there.
    ASSERT_TRUE(cache.store(photo, test::quarters(400, 300), QSize(400, 300), 97));
    EXPECT_TRUE(cache.find(photo, 97).has_value());
}

TEST_F(CacheFixture, NothingIsStoredForAFileThatIsNotThere) {
    EXPECT_FALSE(cache.store(dir.filePath("gone.jpg"), test::quarters(40, 30), QSize(40, 30), 97));
    // A failed store leaves no trace, not even the root folder.
    EXPECT_FALSE(QFileInfo::exists(root));
}
