#pragma once
// Exporting photos and songs as one MP4 that phones play: the photos in order, upright, fitted
// whole on a dark ground with cross-fades; the songs after one another, decoded by the player's own
// decoders; their timed lyrics as a subtitle track and, when asked, drawn at the bottom.
//
// exportVideo runs on the calling thread (a worker): it reports what it works on, stops at the
// stop token, and writes a temporary file beside the target that replaces the target only when it
// is complete. Stopped, failed or out of disk space, it leaves no file behind. Album members are
// read in memory and never written out. It holds at most two photos at the frame's size.

#include "VideoPlan.h"

#include "core/album/AlbumCrypto.h"
#include "core/common/Result.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace lyalbum::video {

// A photo or a song, on disk (path) or an album member (albumPath, ordinal; key for a password
// album).
struct VideoItem {
    enum class Kind { Photo, Song };
    Kind kind = Kind::Photo;
    QString name; // what the progress shows; an album member's name (its kind, its tags)
    QString path;
    QString albumPath;
    int ordinal = 0;
    std::shared_ptr<const album::AlbumKey> key;

    bool isAlbumMember() const { return !albumPath.isEmpty(); }
};

enum class LyricsChoice {
    Drawn,     // in the picture and as the subtitle track
    TrackOnly, // only the subtitle track
    None,
};

// How drawn lyrics look: the desktop lyrics' colours (upper and lower half of the letters) and
// font; the point size is the desktop window's and is scaled to the frame.
struct LyricsLook {
    QColor upper{255, 0, 0};
    QColor lower{255, 0, 255};
    QStringList fontFamilies{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Source Han Sans SC")};
    double pointSize = 18;
};

struct VideoSettings {
    QSize frameSize{1920, 1080}; // 1920×1080 or 1280×720 (the tests use smaller, even sizes)
    LyricsChoice lyrics = LyricsChoice::Drawn;
    bool panZoom = false;
    int secondsPerPhoto = kDefaultSecondsPerPhoto; // when the photos outlast the songs
    LyricsLook look;
    QString lyricsLibrary; // 岚影歌词库, where the player looks for lyrics too; empty: none
};

struct VideoProgress {
    QString photo;       // the photo being worked on (empty while the songs are read)
    QString song;        // the song heard there, or being read
    int photoNumber = 0; // 1-based
    int photoCount = 0;
    qint64 doneFrames = 0;
    qint64 totalFrames = 0; // 0 while the songs are read
};
using ProgressReport = std::function<void(const VideoProgress&)>;

// Photos and songs in the order given (other kinds are not handed in). InvalidInput without
// photos; Damaged for a photo or song that cannot be decoded (its name in the message); Io when
// the file cannot be written ("磁盘已满" and the like); Stopped when asked to stop.
Result<void> exportVideo(const std::vector<VideoItem>& items, const VideoSettings& settings,
                         const QString& target, const ProgressReport& progress, std::stop_token stop);

} // namespace lyalbum::video
