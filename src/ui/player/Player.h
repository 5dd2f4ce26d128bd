#pragma once
// The music player: the transport of the player panel (play, pause, resume, stop, previous, next
// in list order or at random), Timer2 (progress, end of track, the loop marker, the marquee),
// seeking and volume, the song name and its click, playlists (save, import, the one-key list,
// m3u lists) and the play modes. Songs are the working set's rows that name a song (isSongName); a song of an
// album plays from the album's bytes in memory, never from a copy on disk.
//
// It works in the player panel, the list and the picture area's play line, and reaches the rest of
// the window through what it is handed: the working-set view (adding a playlist's lines,
// selecting rows), the information panels, the prompts and the desktop (is there a sound output).
// Song requests come here directly with their row (a double-click, next, previous, the end of a
// track, an album's first song, the command line's song). What the player is lives in NowPlaying,
// which only the player writes (the lyrics controller adds what the lyrics say).

#include "core/player/SongTags.h"
#include "core/tasks/BackgroundTask.h"
#include "core/tasks/Ticker.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lyalbum::platform {
class Desktop;
}
namespace lyalbum::player {
class NowPlaying;
class SongPlayer;
struct PlaylistRead;
} // namespace lyalbum::player
namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class BusyState;
class FloatTips;
class InfoPanels;
class ListPanel;
class PictureArea;
class PlayerPanel;
class Prompts;
class WorksetView;

struct PlayerParts {
    PlayerPanel& panel;
    ListPanel& list;
    PictureArea& area;
    WorksetView& worksetView;
    workset::WorkingSet& set;
    shell::AppContext& context;
    Prompts& prompts;
    platform::Desktop& desktop;
    player::SongPlayer& songPlayer;
    player::NowPlaying& state;
    InfoPanels& infoPanels;
    FloatTips& tips;
    BusyState& busy;
};

class Player : public QObject {
    Q_OBJECT
public:
    Player(const PlayerParts& parts, const tasks::TickerFactory& makeTicker = tasks::timerTickers(),
           QObject* parent = nullptr);
    ~Player() override;

    // Set while the end of a track moves on to the next one (no floating tips meanwhile).
    bool autoAdvancing() const { return autoAdvancing_; }

    // The panel's first state at start-up: tooltips, the lyrics switches from their settings, the
    // volume restored from the settings file, the stopped face, the loop off, the random label.
    void drawFirstState();
    // The random label from the stored mode (start-up and every resize).
    void refreshRandomLabel();

    // The commands of lblCmd: 0 play/pause/resume, 1 stop, 2 previous, 3 next, 4 open a playlist.
    void command(int index);
    void playPause();
    // Play and pause alone, for the desktop's player controls and the media keys: each does what
    // playPause does when it applies and nothing otherwise (play while playing, pause while not).
    void play();
    void pause();
    void stop();
    void previous();
    void next();

    // Plays the song of row (0-based) whatever row is selected: stops what plays, takes the song
    // and starts it. Rows that are no song are left alone.
    void playRow(int row);
    // After files were added from row firstNewRow on: a random new song in random mode, else the
    // first new one; then the song count in the name is brought up to date.
    void startNewSongs(int firstNewRow);
    // The "(n/m)" of the song name follows the current song's number and the row count.
    void refreshSongCount();

    // One tick of Timer2 (500 ms, while a song is on).
    void tick();
    tasks::Ticker& Timer2() { return *timer2_; }

    // The play line of the music panel was double-clicked: plays when the player is stopped.
    void playLineDoubleClicked();
    // lblName pressed: the list scrolls to the playing song without restarting it.
    void showPlayingSongInList();

    // Playlists. The save dialog ("保存音乐播放清单..."); the one-key list (clearing saves it,
    // lbl_onekeymp3 imports it); open a playlist (lblCmd(4)). Importing runs off the window's
    // thread and then says how many rows it added; false when an import is running already.
    void savePlaylistThroughDialog();
    void saveOneKeyPlaylist();
    void importOneKeyPlaylist();
    void openPlaylist();
    bool importPlaylist(const QString& path, std::function<void(int added)> then = {});
    bool importing() const;
    // Waits for an import and takes in its lines and answer now (tests, the exit path).
    void settleImport();

    // The output volume, and setting it with the thumb following but the stored volume kept (sleep
    // mode's 15 is not what the next start should play at).
    int outputVolume() const;
    void setOutputVolume(int percent);

    // A volume chosen outside the panel (the desktop, the volume keys): the thumb follows and the
    // volume is stored, as when it is chosen on the volume row.
    void chooseVolume(int percent);
    // Seeks the playing song to ms, as the progress row does; nothing when no song plays.
    void seek(qint64 ms);
    // The position heard now, in milliseconds (0 when no song plays).
    qint64 positionMs() const;

    // The mode switches.
    void toggleRandom();
    void toggleLoop();

    // Clearing the working set: the song closed and stopped, the labels emptied.
    void clear();
    // A renamed item that is the current song keeps playing under its new name.
    void followRenamedSong(const QString& oldPath, const QString& newPath);

    // The best tag of item n (the current song's from memory) and, with WithCover, its cover.
    // Nothing for an album member other than the song playing: it would be read whole here
    // (AlbumSongDetails reads it on a worker).
    std::optional<player::SongDetails> songOfItem(int n, unsigned parts = player::TagOnly) const;

Q_SIGNALS:
    // Play was pressed with a row selected that is no song: the viewer opens it.
    void openItemRequested(int row);
    // What the lyrics follow: a song started, the song shown after any play/pause/resume
    // (the desktop window is prepared then), pause, resume, stop, a seek, and each Timer2 tick
    // while music plays.
    void songStarted();
    void songShown();
    void songPaused();
    void songResumed();
    void songStopped();
    void songSeeked(qint64 ms);
    void ticked();
    // The output volume changed (the thumb, the desktop, sleep mode).
    void volumeChanged(int percent);

private:
    // Hands the current song to the sound output; why not, when it could not be played.
    std::optional<QString> playSong();
    void songFailed(const QString& reason);
    void showPendingTip();
    void openRow(int row);
    void startCurrentSong();
    void showSongOn(bool startedNow);
    void showSongName();
    void step(bool forward);
    void setVolume(int percent);
    void openImported(int firstNewRow, bool random);
    // After an import: the working set's limit reached, lines skipped, paths with a line break.
    void tellSkippedLines(const player::PlaylistRead& read, int added);
    QStringList rowTexts() const;
    qint64 lengthSeconds() const;

    PlayerPanel& panel_;
    ListPanel& list_;
    PictureArea& area_;
    WorksetView& worksetView_;
    workset::WorkingSet& set_;
    shell::AppContext& context_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    player::SongPlayer& songPlayer_;
    player::NowPlaying& state_;
    InfoPanels& infoPanels_;
    FloatTips& tips_;
    BusyState& busy_;
    std::unique_ptr<tasks::Ticker> timer2_;
    tasks::BackgroundTask importing_;

    bool autoAdvancing_ = false;
    // Songs that could not be played one after another; the list is tried once round, no more.
    int failedInARow_ = 0;
    bool advanceAfterFailure_ = false;
    QString pendingTip_; // told once no automatic song change stands in the way
};

} // namespace lyalbum::ui
