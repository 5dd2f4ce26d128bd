#pragma once
// The seam between the player and the sound output: one song at a time, played, paused, sought and
// timed in milliseconds. The program's output decodes (libmpg123 for mp3, FFmpeg for FLAC, Ogg,
// Opus, M4A and WAV) into the sound server; tests hand in a fake they step by hand.
//
// The commands return at once: the program's outputs carry them out in order on a thread of their
// own, so that opening and probing a song or waiting for the sound server never holds the window.
// The output tells what happened, so nobody has to poll it: a song handed over has started or
// failed, a pause or a resume that took effect says so, and what happens by itself (the song played
// to its last sample, the sound server gone and back) is announced too; every announcement arrives
// on the player's thread and is dropped when a newer song, seek, stop or close came in between.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace lyalbum::playback {

enum class SongMode {
    NotReady, // nothing open, or a song that could not be opened: the status answers nothing
    Playing,
    Paused,
    Stopped, // stopped by the user, or played to its last sample
};

// The mode as the panel compares it ("stopped" once a song has ended); empty when not ready.
QString songModeText(SongMode mode);

enum class SongFailure {
    Missing,     // the file is not there
    NotPlayable, // no song the decoders read, or damaged, or no sound output took it
};

class CommandLane;

// Where an output carries out its commands: on a thread of its own, or at once on the caller's (a
// test's output that it steps by hand, which then also announces at once).
enum class CommandThread { Own, Caller };

class SongPlayer : public QObject {
    Q_OBJECT
public:
    explicit SongPlayer(QObject* parent = nullptr, CommandThread commands = CommandThread::Own);
    ~SongPlayer() override;

    // Closes what was open and plays the file, or the song held in memory (an album member, never
    // written out to be played); started or failed is announced.
    void playFile(const QString& path);
    void playBytes(QByteArray bytes);
    void pause();
    void resume();
    void stop();  // stops; the song stays open
    void close(); // closes the song
    void seek(qint64 ms);

    // What the listener has heard so far, and the song's length; 0 when not ready.
    virtual qint64 positionMs() const = 0;
    virtual qint64 lengthMs() const = 0;
    virtual SongMode mode() const = 0;

    // The program's own output volume, 0..100 on both channels.
    virtual void setVolume(int percent) = 0;
    virtual int volume() const = 0;

    // Whether commands are carried out and answered before they return.
    bool answersAtOnce() const { return !lane_; }
    // Returns once every command given so far has been carried out (tests, benchmarks); what they
    // announced still waits in the event queue.
    void waitForCommands();

Q_SIGNALS:
    void started();
    void paused();
    void resumed();
    // Played to its last sample: the output is stopped at the song's end.
    void ended();
    void failed(lyalbum::playback::SongFailure why);
    // The sound server went away under a song, which waits where it was heard; back, it goes on.
    void serverLost();
    void serverBack();

protected:
    // On this object's thread before a song is opened: what an output opens only once it plays.
    virtual void prepareToPlay() {}
    // What each output does. openFile is false, with nothing changed, when the file does not
    // exist; a song that cannot be played leaves the output not ready.
    virtual bool openFile(const QString& path) = 0;
    virtual void openBytes(QByteArray bytes) = 0;
    virtual void pauseSong() = 0;
    virtual void resumeSong() = 0;
    virtual void stopSong() = 0;
    virtual void closeSong() = 0;
    virtual void seekSong(qint64 ms) = 0;

    // For the outputs, from any thread: announced on this object's thread unless a newer song,
    // seek, stop or close was given after the command the output last carried out.
    void announceEnded() {
        announce(carriedOut_, [this] { Q_EMIT ended(); });
    }
    void announceServerLost() {
        announce(carriedOut_, [this] { Q_EMIT serverLost(); });
    }
    void announceServerBack() {
        announce(carriedOut_, [this] { Q_EMIT serverBack(); });
    }
    // Other work of the output's own, run where its commands run, in turn with them.
    void onCommandThread(std::function<void()> work);
    // Outputs call this first in their destructor: the command at hand finishes, the rest are
    // dropped, and nothing more runs on their thread.
    void finishCommands();

private:
    // Runs a command where commands run. A new song, seek, stop or close makes what the output
    // announces for the commands before it stale.
    void command(bool newGeneration, std::function<void(quint64 generation)> work);
    void announceStart(quint64 generation);
    void announce(quint64 generation, std::function<void()> emitIt);

    std::unique_ptr<CommandLane> lane_;
    std::atomic<quint64> generation_{0}; // the newest command given
    std::atomic<quint64> carriedOut_{0}; // the newest command the output carried out
};

} // namespace lyalbum::playback
