#pragma once
// The seam between the player and the sound output: one song at a time, played, paused, sought and
// timed in milliseconds. The program's output decodes (libmpg123 for mp3, FFmpeg for FLAC, Ogg,
// Opus, M4A and WAV) into the sound server; tests hand in a fake they step by hand.
//
// The output tells what happened, so nobody has to poll it: a song handed over has started or
// failed (announced before the call returns), a pause or a resume that took effect says so, and
// what happens by itself (the song played to its last sample, the sound server gone and back) is
// announced on the output's own thread, dropped when a newer song, seek, stop or close came in
// between.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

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

class SongPlayer : public QObject {
    Q_OBJECT
public:
    explicit SongPlayer(QObject* parent = nullptr) : QObject(parent) {}

    // Closes what was open and plays the file, or the song held in memory (an album member, never
    // written out to be played). True when it started; either way it was announced.
    bool playFile(const QString& path);
    bool playBytes(QByteArray bytes);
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
    // seek, stop or close came meanwhile.
    void announceEnded() { announce(&SongPlayer::ended); }
    void announceServerLost() { announce(&SongPlayer::serverLost); }
    void announceServerBack() { announce(&SongPlayer::serverBack); }

private:
    bool announceStart();
    void announce(void (SongPlayer::*signal)());

    std::atomic<quint64> generation_{0};
};

} // namespace lyalbum::playback
