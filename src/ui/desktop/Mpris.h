#pragma once
// MPRIS 2 on the session bus: the desktop's media keys, the shell's and the lock screen's player
// controls, playerctl and KDE Connect see the player as "org.mpris.MediaPlayer2.lyalbum" (a second
// running program adds ".instance<pid>") at /org/mpris/MediaPlayer2.
//
// It reads what the player is from NowPlaying and runs Playback's commands, as the player panel
// does, so the panel, the lyrics and sleep mode follow whatever the desktop asks. Every change goes out as
// one PropertiesChanged, and a seek as Seeked. A song of an album with a password is told only as the
// program's name and a track id that says nothing of it: the lock screen shows what Metadata says.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace lyalbum::album {
class Keyring;
}
namespace lyalbum::player {
class NowPlaying;
struct SongSource;
} // namespace lyalbum::player

namespace lyalbum::playback {
class Playback;
}

namespace lyalbum::ui {

class MprisBusObject;

struct MprisParts {
    playback::Playback& playback;
    const player::NowPlaying& state;
    const album::Keyring& keyring;
    // The row the list has selected: Play on a stopped player plays it, as the panel does.
    std::function<int()> selectedRow;
    // Shows and raises the main window.
    std::function<void()> raise;
    // The program's one way to end.
    std::function<void()> quit;
    // A song file the desktop asks to play: played from its row, added to the working set first
    // when it is not in it.
    std::function<void(const QString& path)> playFile;
};

// The song types the player takes, as the desktop names them.
QStringList songMimeTypes();

// What Metadata says of a song, before privacy: the facts it is made from.
struct TrackFacts {
    QDBusObjectPath trackId;
    qint64 lengthMs = 0;
    QString title;
    QString artist;
    QString album;
    QString path;             // a song on disk; empty for an album member
    QString coverPath;        // a picture file beside a song on disk
    QString lyrics;           // the lyrics' lines
    bool privateSong = false; // a member of an album with a password
};
// The Metadata map: for a private song only the program's name as the title.
QVariantMap mprisMetadata(const TrackFacts& facts);
// The cover picture beside a song on disk: one named as the song, else cover/folder/front, as
// .jpg, .jpeg or .png in any case; empty when there is none.
QString coverBeside(const QString& songPath);

class Mpris : public QObject {
    Q_OBJECT
public:
    static const QString kObjectPath;

    explicit Mpris(MprisParts parts, QObject* parent = nullptr);
    ~Mpris() override;

    // Takes the bus name and exports the object; false when the bus refused both names.
    bool publish(const QDBusConnection& bus);
    const QString& serviceName() const { return serviceName_; }

    // --- org.mpris.MediaPlayer2 ---
    void raise();
    void quit();
    bool fullscreen() const { return fullscreen_; }
    // The viewer's full-screen window appeared or went.
    void setFullscreen(bool shown);

    // --- org.mpris.MediaPlayer2.Player ---
    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qint64 position() const; // µs
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    void next();
    void previous();
    void pause();
    void playPause();
    void stop();
    void play();
    void seek(qint64 offsetUs);
    void setPosition(const QDBusObjectPath& trackId, qint64 positionUs);
    void openUri(const QString& uri);

Q_SIGNALS:
    void seeked(qint64 positionUs);

private:
    // The property of the player's interface (or of the root one) changed; all changes of one turn
    // of the event loop go out together.
    void changed(std::initializer_list<const char*> names);
    void rootChanged(std::initializer_list<const char*> names);
    void announce();
    bool privateSong() const;
    QDBusObjectPath trackId() const;

    MprisParts parts_;
    MprisBusObject* busObject_ = nullptr; // a child
    QDBusConnection bus_;
    QString serviceName_;
    int track_ = 0; // counts the songs, for the track id
    qint64 lengthMs_ = 0;
    bool passwordAlbum_ = false; // the current song's album has a password (or cannot be read)
    bool fullscreen_ = false;
    QSet<QString> pending_;
    QSet<QString> pendingRoot_;
};

} // namespace lyalbum::ui
