// Thumbnails of photos are decoded on worker threads: the box shows the name first and the picture
// when its answer is delivered. Answers are delivered by the event loop, so a change made before
// settling always happens before the answer arrives.
#include "WorksetFixture.h"

#include "support/SongMaking.h"

#include <QDir>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

class ThumbnailArrival : public WorksetTest {
protected:
    // Samples the middle of the 97-pixel box at (48, 48) and compares the colour loosely.
    bool showsPicture(int n, const QColor& colour) { return near(pixel(n, {48, 48}, false), colour); }
};

TEST_F(ThumbnailArrival, APhotoShowsItsNameFirstAndItsPictureWhenItArrives) {
    start(QStringLiteral("A"));
    view().addPath(photo(QStringLiteral("红.jpg"), {40, 30}, Qt::red));
    // One decode has been sent off and has not yet come back.
    EXPECT_EQ(view().thumbnailsInFlight(), 1);
    EXPECT_EQ(record(1, Record::Thumbnail), QStringLiteral("Y")); // taken care of: not drawn again
    // The centre stays white until the answer arrives.
    EXPECT_EQ(pixel(1, {48, 48}, false), QColor(Qt::white));
    EXPECT_GT(inkIn(1, {0, 97 - 20, 97, 15}, false), 0); // the name already

    // Runs until every outstanding answer is in.
    view().settleThumbnails();
    EXPECT_EQ(view().thumbnailsInFlight(), 0);
    EXPECT_TRUE(showsPicture(1, Qt::red));
    // The name stays drawn under the picture.
    EXPECT_GT(inkIn(1, {0, 97 - 20, 97, 15}, false), 0);
}

TEST_F(ThumbnailArrival, AnAnswerFollowsItsItemOrIsDropped) {
    const QString yellow = photo(QStringLiteral("黄.jpg"), {40, 30}, Qt::yellow);
    using Change = std::function<void(ui::WorksetView&, workset::WorkingSet&)>;
    const struct {
        const char* change;
        Change apply;
        std::vector<QColor> expected; // the items' pictures once every answer is in
    } cases[] = {
        {"the first removed",
         [](ui::WorksetView& view, workset::WorkingSet&) { view.removeItem(0); },
         {Qt::green, Qt::blue}},
        {"the last moved to the top",
         [](ui::WorksetView& view, workset::WorkingSet&) {
             view.selectItemQuietly(3);
             view.moveSelected(0);
         },
         {Qt::blue, Qt::red, Qt::green}},
        {"the set cleared and another photo added",
         [&yellow](ui::WorksetView& view, workset::WorkingSet& set) {
             set.clear();
             view.addPath(yellow);
         },
         {Qt::yellow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        start(QStringLiteral("A"));
        for (const auto& [name, colour] :
             {std::pair{"红.jpg", Qt::red}, std::pair{"绿.jpg", Qt::green}, std::pair{"蓝.jpg", Qt::blue}})
            view().addPath(photo(QString::fromUtf8(name), {40, 30}, colour));
        // All three decodes are still outstanding when the change is made, so every answer arrives
        // after it.
        ASSERT_EQ(view().thumbnailsInFlight(), 3);
        c.apply(view(), set());
        view().settleThumbnails();
        // Each answer lands on the item it was for, wherever that item now stands. Removing the
        // first leaves green and blue; moving the last to the top gives blue, red, green; answers
        // for cleared items are dropped, so yellow shows alone.
        ASSERT_EQ(set().count(), int(c.expected.size()));
        for (int n = 1; n <= set().count(); ++n)
            EXPECT_TRUE(showsPicture(n, c.expected[n - 1])) << n;
        // Closes the window so the next case's start() builds a new one.
        window_.reset();
    }
}

TEST_F(ThumbnailArrival, AReplacedItemNeverShowsTheOldPicture) {
    start(QStringLiteral("A"));
    view().addPath(photo(QStringLiteral("红.jpg"), {40, 30}, Qt::red));
    // The red decode is still outstanding when green replaces item 1; once both answers are in,
    // only green shows.
    view().replaceByDrop(1, photo(QStringLiteral("绿.jpg"), {40, 30}, Qt::green));
    view().settleThumbnails();
    EXPECT_TRUE(showsPicture(1, Qt::green));
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("(40*30)绿.jpg")});
}

TEST_F(ThumbnailArrival, AnAlbumsPhotosArriveDecodedInMemory) {
    start(QStringLiteral("A"));
    album::AlbumKey key;
    const QString album =
        makeAlbum(QStringLiteral("册.alb"), {photo(QStringLiteral("蓝.jpg"), {40, 30}, Qt::blue)},
                  QStringLiteral("密码"), &key);
    // The album's key goes into the keyring under the album's path, and the view is handed the key
    // from there.
    context_->keyring().remember(album, key.clone(), album::SecureBytes::fromText(QStringLiteral("密码")));
    view().loadAlbum(album, context_->keyring().key(album));
    view().settleAlbum();
    // The album is settled first, and then the thumbnails of its photos.
    view().settleThumbnails();
    ASSERT_EQ(set().count(), 1);
    EXPECT_TRUE(showsPicture(1, Qt::blue));
}

// A song's thumbnail is its own cover when it carries one, read from memory: a disk song's and a
// password album's alike, nothing of either cached on disk.
TEST_F(ThumbnailArrival, ASongShowsTheCoverItCarries) {
    start(QStringLiteral("A"));
    const QString covered = folder() + QStringLiteral("有封面.mp3");
    const QString bare = folder() + QStringLiteral("没封面.mp3");
    for (const QString& path : {covered, bare}) {
        const QString why = makeSong(path);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    {
        // The file object closes at the end of this block, after save and before the song is used.
        TagLib::MPEG::File file(QFile::encodeName(covered).constData());
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame; // the tag owns it
        const QByteArray jpeg = coverBytes({60, 60}, Qt::blue);
        frame->setPicture(TagLib::ByteVector(jpeg.constData(), static_cast<unsigned>(jpeg.size())));
        // Passing true creates the ID3v2 tag if the song has none.
        file.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(file.save());
    }
    album::AlbumKey key;
    // The same covered song, this time inside a password album.
    const QString album = makeAlbum(QStringLiteral("歌.alb"), {covered}, QStringLiteral("密码"), &key);
    context_->keyring().remember(album, key.clone(), album::SecureBytes::fromText(QStringLiteral("密码")));
    // The shared thumbnail cache: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when that
    // variable is not set.
    const QString cache =
        qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache")) +
        QStringLiteral("/thumbnails");
    // Its absence afterwards can only be checked when the cache did not exist before.
    const bool cacheBefore = QDir(cache).exists();

    view().addPath(covered);
    view().addPath(bare);
    view().loadAlbum(album, context_->keyring().key(album));
    view().settleAlbum();
    view().settleThumbnails();
    ASSERT_EQ(set().count(), 3);
    EXPECT_TRUE(showsPicture(1, Qt::blue));
    // The bare song keeps its kind icon, so there is ink above the name band but no blue.
    EXPECT_FALSE(showsPicture(2, Qt::blue)) << "its kind icon stays";
    EXPECT_GT(inkIn(2, {0, 0, 97, 97 - 20}, false), 0);
    EXPECT_TRUE(showsPicture(3, Qt::blue)) << "the album's song, from memory";
    if (!cacheBefore) {
        EXPECT_FALSE(QDir(cache).exists()) << "covers never go into the shared thumbnail cache";
    }
}

} // namespace
