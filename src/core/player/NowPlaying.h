#pragma once
// What the player is, in one object without widgets: the transport, the current song, its times,
// the play modes and what the lyrics say of it. The player panel, the play line, the lyrics page,
// the desktop lyrics window, the music panel and sleep mode draw from its change signals; none of
// them decides from what a label shows.
//
// Writers: Playback writes the transport, the song, its times and the modes; the lyrics
// controller writes the lyrics search text, the lyrics followed and the heard line. Every setter signals only
// when the value really changed.

#include "core/player/SongTags.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace lyalbum::player {

enum class Transport {
    Stopped, // nothing on, or stopped by the user or the end of the list
    Playing,
    Paused,
};

// Where the current song is read from: a file on disk, or member ordinal of an album. For an
// album member, path is the name its copy would have had; nothing of that name is ever written.
struct SongSource {
    QString path;
    QString albumPath;
    int ordinal = 0;

    bool isEmpty() const { return path.isEmpty(); }
    bool isAlbumMember() const { return !albumPath.isEmpty(); }
    friend bool operator==(const SongSource&, const SongSource&) = default;
};

class NowPlaying : public QObject {
    Q_OBJECT
public:
    explicit NowPlaying(QObject* parent = nullptr);

    Transport transport() const { return transport_; }
    // A song was handed to the sound output and has not been stopped since.
    bool musicPlaying() const { return musicPlaying_; }
    // The current song's row (1-based; 0: none), its source and best tag.
    int row() const { return row_; }
    const SongSource& song() const { return song_; }
    bool hasSong() const { return !song_.isEmpty(); }
    const SongTag& tag() const { return tag_; }
    // An album song's bytes as read for the sound output, shared with whoever else reads the song
    // (its carried lyrics, the music panel) so that a member is read once; empty for a file on
    // disk and until read.
    const QByteArray& albumSongBytes() const { return albumSongBytes_; }
    // The song name as the panel shows it: "(3/12)song.mp3"; title() is the part after the count.
    const QString& songName() const { return songName_; }
    QString title() const;
    // What the listener has heard and the song's length, in milliseconds.
    qint64 positionMs() const { return positionMs_; }
    qint64 lengthMs() const { return lengthMs_; }
    bool randomMode() const { return random_; }
    bool singleLoop() const { return singleLoop_; }
    // The watcher's web search for the song: "在网上找《…》歌词"; empty while none is known.
    const QString& lyricsSearch() const { return lyricsSearch_; }
    // The lyric line heard: its entry index (-1: none) and text (empty: none).
    int heardLineIndex() const { return heardLineIndex_; }
    const QString& heardLine() const { return heardLine_; }
    // The timed lyrics being followed, their lines' texts one per line; empty while none are.
    const QString& lyricsText() const { return lyricsText_; }

    // The player's.
    void setTransport(Transport transport);
    void setMusicPlaying(bool playing);
    // Another member or file forgets the bytes of the one before.
    void setSong(const SongSource& source, const SongTag& tag);
    void setAlbumSongBytes(QByteArray bytes) { albumSongBytes_ = std::move(bytes); }
    void setRow(int row);
    void setSongName(const QString& name);
    void setTimes(qint64 positionMs, qint64 lengthMs);
    void setRandomMode(bool on);
    void setSingleLoop(bool on);
    // The song is gone (the working set cleared): nothing current, stopped.
    void clearSong();

    // The lyrics controller's.
    void setLyricsSearch(const QString& tooltip);
    void setHeardLine(int index, const QString& text);
    void setLyricsText(const QString& text);

Q_SIGNALS:
    void transportChanged(lyalbum::player::Transport transport);
    void musicPlayingChanged(bool playing);
    void songChanged();
    void rowChanged(int row);
    void songNameChanged(const QString& name);
    void timesChanged(qint64 positionMs, qint64 lengthMs);
    void randomModeChanged(bool on);
    void singleLoopChanged(bool on);
    void lyricsSearchChanged(const QString& tooltip);
    void heardLineChanged(int index, const QString& text);
    void lyricsTextChanged();

private:
    Transport transport_ = Transport::Stopped;
    bool musicPlaying_ = false;
    int row_ = 0;
    SongSource song_;
    SongTag tag_;
    QByteArray albumSongBytes_;
    QString songName_;
    qint64 positionMs_ = 0;
    qint64 lengthMs_ = 0;
    bool random_ = false;
    bool singleLoop_ = false;
    QString lyricsSearch_;
    int heardLineIndex_ = -1;
    QString heardLine_;
    QString lyricsText_;
};

// The transport as lblCmd(0)'s tooltip names the next click: "播放", "暂停" or "继续播放".
QString transportToolTip(Transport transport);

} // namespace lyalbum::player
