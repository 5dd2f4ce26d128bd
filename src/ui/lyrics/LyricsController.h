#pragma once
// The lyrics of the song playing: List_LRC, the lookup and the two-second watcher, the line heard
// at the heard position (decided here, published into NowPlaying and marked on the lyrics page),
// the panel-lyrics switch, copying and the web search. The player panel and the desktop window
// draw the heard line from NowPlaying.

#include "FloatingMode.h"
#include "core/lyrics/LrcList.h"

#include "core/lyrics/AlbumLyrics.h"
#include "core/lyrics/LyricsLookup.h"
#include "core/player/SongTags.h"
#include "core/tasks/Ticker.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::platform {
class Desktop;
}
namespace lyalbum::player {
class NowPlaying;
struct SongSource;
} // namespace lyalbum::player

namespace lyalbum::ui {

class LyricsPage;
class Prompts;

// What the listener has heard of the song playing, in milliseconds.
using HeardPosition = std::function<qint64()>;

struct LyricsParts {
    LyricsPage& page;
    shell::AppContext& context;
    Prompts& prompts;
    platform::Desktop& desktop;
    tasks::TickerFactory tickers;
    HeardPosition heardPosition;
    player::NowPlaying& state;
};

class LyricsController : public QObject {
    Q_OBJECT
public:
    // The follower's first tick; after each it waits until the next line can begin, within these
    // bounds. A wait is not cut into seconds: a sound card's clock drifts from the computer's by
    // well under a millisecond in ten seconds, and a wait that ends early (a song that stalled)
    // only waits again.
    static constexpr int kFollowIntervalMs = 20;
    static constexpr int kShortestFollowWaitMs = 5;
    static constexpr int kLongestFollowWaitMs = 10'000;

    explicit LyricsController(LyricsParts parts, QObject* parent = nullptr);
    ~LyricsController() override;

    const lyrics::LrcList& lyrics() const { return list_; } // List_LRC
    bool following() const;                                 // Timer3 on
    tasks::Ticker& Timer3() { return *follower_; }          // the follower

    // Loads lyrics for the song playing (title: its file name), lays out the first page and
    // follows the song.
    void loadLyrics(lyrics::LrcList list, const QString& title);
    // LookUpLyrics for a song on disk; whether timed lyrics were found. Without a file beside the
    // song or in the library, the lyrics the song carries: timed ones are followed, plain ones
    // shown as a text. Without any and fromPlay, the page shows that there are none and the
    // panel-lyrics switch folds it away ("+").
    bool lookUpLyrics(const QString& songPath, const QString& title, bool fromPlay);
    // The same for member songOrdinal of an album (its key from the keyring); songBytes are the
    // member's bytes when the player has them at hand, else the member is read for them.
    bool lookUpAlbumLyrics(const QString& albumPath, int songOrdinal, const QString& title, bool fromPlay,
                           const QByteArray& songBytes = {});
    // Lyrics without times for the song playing, shown as text for this play: nothing follows
    // them, and the repeated lookup still replaces them with timed ones that appear.
    void showUntimedLyrics(const QString& text);
    // Whether song carries lyrics without times of its own (read when it started).
    bool carriesPlainLyrics(const player::SongSource& song) const;
    // The watcher's tick: finds lyrics that appeared while the song plays, unless some are
    // followed already. Gives the key and the search tooltip for the player panel.
    lyrics::WatchResult watch(const lyrics::WatchedSong& song, const QString& title);

    void pause();  // stops following; the lyrics stay
    void resume(); // follows again when there are lyrics
    void stop();   // the song is gone: lyrics, page and mark cleared
    // After a seek: the page of the new position at once, not at the next tick.
    void seekTo(qint64 positionMs);
    // One step of following (the follower's tick).
    void follow();
    // The playing song's lyrics from their first page (a lyrics item selected while it plays).
    void showPlayingLyrics();
    // The page laid out again where it was, after the window's layout changed its size.
    void redrawPage();

    // The panel-lyrics switch (lblCmd(6)), as it stands and after a click; the click stores
    // its caption as "Dis".
    SwitchFace panelLyricsSwitch() const;
    bool panelLyricsShown() const;
    SwitchFace togglePanelLyrics();
    // A slideshow is for the photos: while it runs the page steps aside, and when it stops the
    // page is as the user's switch says, which the slideshow never changes.
    void setSlideshowRunning(bool running);

    // Copies the lyrics to the clipboard, with their time tags when withTimes (Ctrl held).
    void copyLyrics(bool withTimes);
    // Opens the web search for the search text a tooltip carries ("在网上找《…》歌词").
    void searchWeb(const QString& tooltip);

Q_SIGNALS:
    void lyricsLoaded();  // the desktop window's help texts stop
    void lyricsMissing(); // the help texts start, the badge hides
    void lyricsUntimed(); // lyrics without times: nothing to float, and no help texts either
    // The switch or the page changed (a click, a song without lyrics, the song stopped): the
    // switch's face follows, and the picture area shows when the lyrics page does not.
    void panelLyricsSwitched(bool shown);

private:
    QImage background() const;
    void showNoLyrics();
    // The lyrics the song carries, read once a song (at its start): the repeated lookups use them.
    const player::EmbeddedLyrics& carriedLyrics(const QString& songKey, bool fromPlay,
                                                const std::function<player::EmbeddedLyrics()>& read);
    // Shows what the song carries; whether timed lyrics are followed now.
    bool showCarriedLyrics(const player::EmbeddedLyrics& carried, const QString& title, bool fromPlay);
    // List_LRC, and its lines' texts in NowPlaying.
    void setLyrics(lyrics::LrcList list);
    // The line heard at a position: marked on the page and published.
    void markHeardLine(qint64 positionMs);
    void waitForNextLine(qint64 positionMs);

    LyricsPage& page_;
    shell::AppContext& context_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    HeardPosition heardPosition_;
    player::NowPlaying& state_;
    std::unique_ptr<tasks::Ticker> follower_;
    lyrics::LrcList list_; // List_LRC
    // The song playing has no lyrics: its page is folded away whatever the user's switch says.
    bool foldedForSong_ = false;
    // The page was folded for a slideshow, not by the user.
    bool foldedForSlideshow_ = false;
    // Where the album song last looked up keeps its lyrics: without a lyrics member, the repeated
    // lookup looks only in the library instead of opening the album every time.
    struct AlbumSongPlace {
        QString albumPath;
        int ordinal = 0;
        lyrics::AlbumLyricsPlace place;
    };
    std::optional<AlbumSongPlace> albumSongPlace_;
    struct CarriedLyrics {
        QString songKey;
        player::EmbeddedLyrics lyrics;
    };
    std::optional<CarriedLyrics> carried_;
};

} // namespace lyalbum::ui
