#pragma once
// The seam between the player panel (and the lyrics and sleep mode that follow it) and the sound
// output: one song at a time, played, paused, sought and timed in milliseconds. The program's
// player decodes (libmpg123 for mp3, FFmpeg for FLAC, Ogg, Opus, M4A and WAV) into the sound
// server; tests hand in a fake they step by hand.

#include <QByteArray>
#include <QString>

namespace lyalbum::player {

enum class SongMode {
    NotReady, // nothing open, or a song that could not be opened: the status answers nothing
    Playing,
    Paused,
    Stopped, // stopped by the user, or played to its last sample
};

// The mode as the panel compares it ("stopped" once a song has ended); empty when not ready.
QString songModeText(SongMode mode);

class SongPlayer {
public:
    virtual ~SongPlayer() = default;

    // Closes what was open and plays the file. False, with nothing changed, when the file does not
    // exist. A file that exists but is no song leaves the player not ready (it plays nothing).
    virtual bool playFile(const QString& path) = 0;
    // The same for a song held in memory (an album member, never written out to be played).
    virtual void playBytes(QByteArray bytes) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;  // stops; the song stays open
    virtual void close() = 0; // closes the song
    virtual void seek(qint64 ms) = 0;

    // What the listener has heard so far, and the song's length; 0 when not ready.
    virtual qint64 positionMs() const = 0;
    virtual qint64 lengthMs() const = 0;
    virtual SongMode mode() const = 0;

    // The program's own output volume, 0..100 on both channels.
    virtual void setVolume(int percent) = 0;
    virtual int volume() const = 0;
};

} // namespace lyalbum::player
