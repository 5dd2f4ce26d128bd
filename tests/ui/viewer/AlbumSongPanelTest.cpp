// The music panel of an album song: its member is read on a worker, the panel is drawn at once and
// again when the tags arrive, never over whatever is shown by then.
#include "ViewerFixture.h"

#include "support/SongMaking.h"

#include "ui/player/AlbumSongDetails.h"

#include <algorithm>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

class AlbumSongPanelTest : public ViewerTest {
protected:
    // A short song whose ID3v2 tag gives it an artist and a title (the panel's tag lines want both).
    QString taggedSong(const QString& name, const QString& title) {
        const QString path = folder() + name;
        const QString why = makeSong(path);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        const QByteArray frames =
            id3v2Frame(3, "TPE1", textPayload(1, utf16WithBom(QStringLiteral("歌手")))) +
            id3v2Frame(3, "TIT2", textPayload(1, utf16WithBom(title)));
        EXPECT_TRUE(prependToFile(path, id3v2Tag(3, frames)));
        return path;
    }
    bool panelSays(const QString& text) const {
        const std::vector<ui::PrintedLine>& lines = window_->shownPanel().lines;
        return std::any_of(lines.begin(), lines.end(),
                           [&](const ui::PrintedLine& line) { return line.text == text; });
    }
};

} // namespace

TEST_F(AlbumSongPanelTest, TagsAreReadOnAWorkerAndDrawnWhenTheyArriveUnlessSomethingElseIsShown) {
    ui::FrmMain& window = startViewer();
    const QString album = makeAlbum(QStringLiteral("歌.alb"),
                                    {taggedSong(QStringLiteral("一.mp3"), QStringLiteral("一号")),
                                     taggedSong(QStringLiteral("二.mp3"), QStringLiteral("二号")),
                                     writePhoto(QStringLiteral("海边.jpg"), QSize(64, 48))},
                                    QStringLiteral("pw"));
    controller<ui::WorksetView>(window).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(window).settleAlbum();
    ASSERT_EQ(set().count(), 3);
    auto* details = window.findChild<ui::AlbumSongDetails*>();
    ASSERT_NE(details, nullptr);

    select(1);
    EXPECT_FALSE(panelSays(QStringLiteral("音乐名：一号"))) << "drawn at once, the member not read yet";
    details->settle();
    EXPECT_TRUE(panelSays(QStringLiteral("音乐名：一号")));

    // Another song, and a photo before its tags are read: they do not draw over the photo.
    select(2);
    select(3);
    const QImage photo = picture();
    details->settle();
    EXPECT_FALSE(panelSays(QStringLiteral("音乐名：二号")));
    EXPECT_EQ(picture(), photo);

    // The song read last is drawn with its tags at once.
    select(2);
    EXPECT_TRUE(panelSays(QStringLiteral("音乐名：二号")));
}
