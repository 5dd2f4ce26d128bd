#pragma once
// The player without its drawing: the transport (play, pause, resume, stop), which song plays and
// where it is read from (a file, or an album member's bytes through the keyring), the play order
// (in list order or at random, the first new song), the end of a track and the single-track loop,
// skipping songs that cannot be played once round the list, seeking, the volume and the modes.
//
// It is NowPlaying's only writer for the transport, the song, its times and the modes. It is given
// the row the user has selected where that matters and never asks a widget. It follows what the
// sound output tells (started, failed, ended, the server gone and back) instead of polling it, and
// tells the window what to draw or say by its signals. Songs are the working set's rows that name a
// song; Timer2 is the clock of the time labels and the lyrics while a song is on. What a song needs
// before it plays (its tag, an album member's bytes) is read on a thread of its own, as the output
// opens it on its own: the window's thread never reads or waits for a song. With an output that
// answers at once (tests), the song is read at once too.

#include "core/player/NowPlaying.h"
#include "core/player/SongTags.h"
#include "core/tasks/Ticker.h"
#include "playback/SongPlayer.h"

#include <QObject>
#include <QString>

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::album {
struct AlbumKey;
}

namespace lyalbum::playback {

class CommandLane;

// What is read of a song before it plays, and what came of it.
struct SongReading {
    player::SongSource source;
    QString memberName; // an album member's tag is read from its bytes, under its name
    std::shared_ptr<const album::AlbumKey> key;
    bool readTag = true;
};
struct SongRead {
    player::SongTag tag;
    QByteArray albumBytes;
    QString failure; // why an album member could not be read
};
// Any thread: reads the album member's bytes and the tag.
SongRead readSongForPlaying(const SongReading& reading);

struct PlaybackParts {
    workset::WorkingSet& set;
    shell::AppContext& context;
    SongPlayer& output;
    player::NowPlaying& state;
    // Whether the computer has a sound output at all.
    std::function<bool()> hasSoundOutput;
};

class Playback : public QObject {
    Q_OBJECT
public:
    explicit Playback(const PlaybackParts& parts,
                      const tasks::TickerFactory& makeTicker = tasks::timerTickers(),
                      QObject* parent = nullptr);
    ~Playback() override;

    // At start-up: the volume the settings file keeps, stopped, no loop, the stored random mode.
    void restoreSettings();
    // The random mode as stored (start-up and every resize).
    void refreshRandomMode();

    // Play, pause and resume in one: a stopped player plays the selected row (0-based) when it is
    // the current song's or another song, and asks for any other row to be opened.
    void playPause(int selectedRow);
    // The media keys and the desktop open no row: on a stopped player they play the selected row
    // when it is a song, else the song played last while it is still in the list, else the list's
    // first song. togglePlaying pauses and resumes as playPause does (the keyboard's one play key);
    // play only plays or resumes, pause only pauses.
    void togglePlaying(int selectedRow);
    void play(int selectedRow);
    void pause();
    void stop();
    void previous();
    void next();

    // Plays the song of row (0-based) whatever row is selected; rows that are no song are left
    // alone. openRow asks for any other row to be opened as itself.
    void playRow(int row);
    void openRow(int row);
    // After files were added from row firstNewRow on: a random new song in random mode, else the
    // first new one; then the song count in the name is brought up to date.
    void startNewSongs(int firstNewRow);
    // The "(n/m)" of the song name follows the current song's number and the row count.
    void refreshSongCount();

    // Seeks the playing song to ms; nothing when no song plays.
    void seek(qint64 ms);
    // The position heard now, in milliseconds (0 when no song plays).
    qint64 positionMs() const;

    // The output volume. Chosen (the panel, the desktop, the volume keys) it is stored; set from
    // outside (sleep mode's 15) the stored volume stays for the next start.
    int outputVolume() const;
    void chooseVolume(int percent);
    void setOutputVolume(int percent);

    void toggleRandom();
    void toggleLoop();

    // Clearing the working set: the song closed and stopped.
    void clear();
    // A renamed item that is the current song keeps playing under its new name.
    void followRenamedSong(const QString& oldPath, const QString& newPath);
    // The one-key playlist: every song of the working set, saved as clearing and sleep mode ask.
    void saveOneKeyPlaylist();

    // The best tag of item n (the current song's from memory) and, with WithCover, its cover.
    // Nothing for an album member other than the song playing: it would be read whole here.
    std::optional<player::SongDetails> songOfItem(int n, unsigned parts = player::TagOnly) const;

    // Set while the end of a track or a failed song moves on to the next one.
    bool autoAdvancing() const { return autoAdvancing_; }
    // Whether the sound server is gone under the song (it waits where it was heard).
    bool serverLost() const { return serverLost_; }
    tasks::Ticker& Timer2() { return *timer2_; }

Q_SIGNALS:
    // A song was asked for on a computer without any sound output.
    void noSoundOutput();
    // Play was asked for a row that is no song: the window opens it as itself.
    void openItemRequested(int row);
    // The song handed to the output started; it is shown (after any start, pause or resume);
    // paused, resumed, stopped, sought, and each Timer2 tick while music plays.
    void songStarted();
    void songShown(bool startedNow);
    void songPaused();
    void songResumed();
    void songStopped();
    void songSeeked(qint64 ms);
    void ticked();
    // Next or previous went to another song; a track ended and the player went on.
    void stepped();
    void trackEnded();
    // A song could not be played: "  name：why", once no automatic song change stands in the way.
    void songCouldNotPlay(const QString& notice);
    void volumeChanged(int percent);

private:
    void startCurrentSong();
    // Reads what the song needs off the window's thread, then hands it to the output, unless a
    // newer song or a stop came meanwhile.
    void readThenPlay(SongReading reading);
    void playRead(const SongReading& reading, SongRead read);
    SongReading readingOf(const player::SongSource& source, const QString& memberName) const;
    void outputStarted();
    void outputFailed(SongFailure why);
    void outputEnded();
    void outputLost();
    void outputBack();
    void songFailed(const QString& reason);
    void tellFailure();
    void showSongOn(bool startedNow);
    void step(bool forward);
    void tick();
    void readTimes();
    QString songNameCaption() const;

    workset::WorkingSet& set_;
    shell::AppContext& context_;
    SongPlayer& output_;
    player::NowPlaying& state_;
    std::function<bool()> hasSoundOutput_;
    std::unique_ptr<tasks::Ticker> timer2_;

    bool autoAdvancing_ = false;
    bool serverLost_ = false;
    // Songs that could not be played one after another; the list is tried once round, no more.
    int failedInARow_ = 0;
    bool advanceAfterFailure_ = false;
    QString pendingNotice_; // told once no automatic song change stands in the way
    // The song being read before it plays; a newer song or a stop drops the read.
    quint64 readGeneration_ = 0;
    bool reading_ = false;
    std::unique_ptr<CommandLane> songReads_; // none when the output answers at once
};

} // namespace lyalbum::playback
