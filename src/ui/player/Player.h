#pragma once
// The music player: the transport of the player panel (play, pause, resume, stop, previous, next
// in list order or at random), Timer2 (progress, end of track, the loop marker, the marquee),
// seeking and volume, the song name and its click, playlists (save, import, the one-key list,
// m3u lists) and the play modes. Songs are the working set's rows ending in ".mp3"; a song of an
// album plays from the album's bytes in memory, never from a copy on disk.
//
// It works in the player panel, the list and the picture area's play line, and reaches the rest of
// the window through what it is handed: the working-set view (adding a playlist's lines,
// selecting rows), the information panels, the prompts and the desktop (is there a sound output).
// Opening an item of the list is the viewer's (a song row comes back here through openSong).

#include "core/player/Id3v1.h"
#include "ui/common/Ticker.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lyalbum::platform {
class Desktop;
}
namespace lyalbum::player {
class SongPlayer;
}
namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class BusyState;
class InfoPanels;
class ListPanel;
class PictureArea;
class PlayerPanel;
class Prompts;
class WorksetView;

// The song just handed to the sound output, for its lyrics: a file on disk, or member ordinal of
// an album (path is then the name the member's copy would have had).
struct PlayedSong {
    QString path;
    QString title; // the file name the song name shows
    QString albumPath;
    int ordinal = 0;
    bool isAlbumMember() const { return !albumPath.isEmpty(); }
};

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
    InfoPanels& infoPanels;
    BusyState& busy;
};

class Player : public QObject {
    Q_OBJECT
public:
    Player(const PlayerParts& parts, const TickerFactory& makeTicker = timerTickers(),
           QObject* parent = nullptr);
    ~Player() override;

    // The music-playing flag: set once a song was handed to the sound output, cleared by stop.
    bool musicPlaying() const { return musicPlaying_; }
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
    void stop();
    void previous();
    void next();

    // Open item for a song row (0-based): stops what plays, takes the song and plays it.
    void openSong(int row);
    // Starts the song of row although another row may be selected (the automatic-start flag).
    void startSong(int row);
    // After files were added from row firstNewRow on: a random new song in random mode, else the
    // first new one; then the song count in the name is brought up to date.
    void startNewSongs(int firstNewRow);
    // The "(n/m)" of the song name follows the current song's number and the row count.
    void refreshSongCount();

    // One tick of Timer2 (500 ms, while a song is on).
    void tick();
    Ticker& Timer2() { return *timer2_; }

    // The play line of the music panel was double-clicked: plays when the player is stopped.
    void playLineDoubleClicked();
    // lblName pressed: the list scrolls to the playing song without restarting it.
    void showPlayingSongInList();

    // Playlists. The save dialog ("保存音乐播放清单..."); the one-key list (clearing saves it,
    // lbl_onekeymp3 imports it); open a playlist (lblCmd(4)); importing returns the rows added.
    void savePlaylistThroughDialog();
    void saveOneKeyPlaylist();
    void importOneKeyPlaylist();
    void openPlaylist();
    int importPlaylist(const QString& path);

    // The output volume, and setting it with the thumb following but the stored volume kept (sleep
    // mode's 15 is not what the next start should play at).
    int outputVolume() const;
    void setOutputVolume(int percent);

    // The mode switches.
    void toggleRandom();
    void toggleLoop();

    // Clearing the working set: the song closed and stopped, the labels emptied.
    void clear();
    // A renamed item that is the current song keeps playing under its new name.
    void followRenamedSong(const QString& oldPath, const QString& newPath);

    // What the music panel shows: the song name caption ("(3/12)song.mp3"), the current song's
    // path (its display form for an album song), and the ID3v1 tag of item n.
    QString songCaption() const;
    QString songPath() const;
    player::Id3v1Tag tagOfItem(int n) const;
    // The ID3v1 tag of the current song.
    const player::Id3v1Tag& songTag() const { return tag_; }

Q_SIGNALS:
    // Open item on a row (the viewer's): a song row comes back through openSong.
    void openItemRequested(int row);
    // What the lyrics follow: a song started, the song shown after any play/pause/resume
    // (the desktop window is prepared then), pause, resume, stop, a seek, and each Timer2 tick
    // while music plays.
    void songStarted(const lyalbum::ui::PlayedSong& song);
    void songShown();
    void songPaused();
    void songResumed();
    void songStopped();
    void songSeeked(qint64 ms);
    void ticked();

private:
    void playSong();
    void showSongName();
    void step(bool forward);
    void seek(qint64 ms);
    void setVolume(int percent);
    void openImported(int firstNewRow, bool random);
    QStringList rowTexts() const;
    qint64 lengthSeconds() const;

    struct AlbumSong {
        QString albumPath;
        int ordinal = 0;
    };

    PlayerPanel& panel_;
    ListPanel& list_;
    PictureArea& area_;
    WorksetView& worksetView_;
    workset::WorkingSet& set_;
    shell::AppContext& context_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    player::SongPlayer& songPlayer_;
    InfoPanels& infoPanels_;
    BusyState& busy_;
    std::unique_ptr<Ticker> timer2_;

    bool musicPlaying_ = false;
    bool automaticStart_ = false;
    bool autoAdvancing_ = false;
    // The current song when it is an album member: where to read it again, and its bytes.
    std::optional<AlbumSong> albumSong_;
    QByteArray albumBytes_;
    player::Id3v1Tag tag_;
};

} // namespace lyalbum::ui
