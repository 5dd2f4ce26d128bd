/*
 * Makes an MP4 from photos and songs: exportVideo runs an Export, which sorts the items into
 * photos and songs, reads each song's length and lyrics, plans the video, opens an encoder on a
 * temporary file beside the target, writes frames, sound and subtitles in step and finally renames
 * the file over the target. Pictures lead: after each run of frames, the cues begun by then go
 * first, then SoundTrack writes the sound up to the same instant. The stop token is checked
 * between steps, and any failure returns an Error while TemporaryBeside removes the partial file.
 */
#include "VideoExport.h"

#include "VideoEncoder.h"
#include "VideoFrames.h"

#include "core/album/AlbumReader.h"
#include "core/common/FileErrors.h"
#include "core/imaging/PictureDecode.h"
#include "core/lyrics/AlbumLyrics.h"
#include "core/lyrics/LyricsLookup.h"
#include "core/player/SongDecoder.h"
#include "core/player/SongTags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lyalbum::video {
namespace {

using player::SongDecoder;

// The error every step returns once the stop token fires: its own kind, with no message.
Error stopped() {
    return Error{ErrorKind::Stopped, QString()};
}

// A moved or deleted album gives an Io error naming its path before readMember is tried with the
// member's ordinal and key.
Result<QByteArray> memberBytes(const VideoItem& item) {
    if (!QFileInfo::exists(item.albumPath))
        return Error{ErrorKind::Io, QStringLiteral("找不到相册文件：%1").arg(item.albumPath)};
    return album::readMember(item.albumPath, item.ordinal, item.key.get());
}

// Opens a song from its file or from its album member's bytes; any failure, a missing album
// included, becomes the cannot-be-decoded message naming the song, keeping only Io against Damaged
// from the cause.
Result<std::unique_ptr<SongDecoder>> openSong(const VideoItem& item) {
    Result<std::unique_ptr<SongDecoder>> decoder = [&]() -> Result<std::unique_ptr<SongDecoder>> {
        if (!item.isAlbumMember())
            return player::openSongFile(item.path);
        Result<QByteArray> bytes = memberBytes(item);
        if (!bytes)
            return bytes.error();
        return player::openSongBytes(std::move(bytes).value());
    }();
    if (!decoder)
        return Error{decoder.error().kind == ErrorKind::Io ? ErrorKind::Io : ErrorKind::Damaged,
                     QStringLiteral("这首歌不能解码：%1").arg(item.name)};
    return decoder;
}

// Lines without a time are dropped, so a list with no times gives no lines.
std::vector<TimedLine> timedLines(const lyrics::LrcList& list) {
    std::vector<TimedLine> lines;
    for (int i = 0; i < list.size(); ++i) {
        if (const std::optional<qint64> ms = list.timeMs(i))
            lines.push_back({*ms, list.text(i).toString()});
    }
    return lines;
}

// Only lyrics of kind Timed are parsed; plain carried text gives no lines.
std::vector<TimedLine> carriedLines(const player::EmbeddedLyrics& carried) {
    if (carried.kind != player::LyricsKind::Timed)
        return {};
    return timedLines(lyrics::LrcList::fromText(carried.text));
}

// The player's lookup: an .lrc beside the song or in the library, else the album's lyrics member,
// else timed lyrics carried in the song's tags.
std::vector<TimedLine> lyricsOf(const VideoItem& item, const QString& library) {
    // An album member tries the album's lyrics first; failing that its bytes are read again for
    // the tags, and an unreadable member gives no lines rather than an error.
    if (item.isAlbumMember()) {
        const Result<std::optional<lyrics::AlbumSongLyrics>> found =
            lyrics::albumSongLyrics(item.albumPath, item.ordinal, item.key.get(), library);
        if (found && found->has_value())
            return timedLines(found.value()->list);
        const Result<QByteArray> bytes = memberBytes(item);
        return bytes
                   ? carriedLines(player::readSongBytes(bytes.value(), item.name, player::WithLyrics).lyrics)
                   : std::vector<TimedLine>{};
    }
    // With a library the lookup picks the file; without one only the .lrc beside the song is
    // tried, and only if it is a regular file.
    std::optional<QString> file;
    if (!library.isEmpty()) {
        file = lyrics::lookUpLyrics(item.path, library);
    } else if (const QString beside = lyrics::lyricsPlaces(item.path, {}).beside;
               QFileInfo(beside).isFile()) {
        file = beside;
    }
    if (file)
        return timedLines(lyrics::loadLrcFile(*file));
    // No .lrc found: the song's own tags are the last place looked.
    return carriedLines(player::readSong(item.path, player::WithLyrics).lyrics);
}

// The temporary file beside the target, gone unless it was renamed into place.
class TemporaryBeside {
public:
    // The name starts with a dot and sits in the target's folder, with a random part of 8 hex
    // digits. NewOnly refuses a name that exists, which is a clash and is retried, up to 100
    // times; a failure with no file there is real and its cause is kept. On success the empty file
    // is left in place for the encoder to write over.
    explicit TemporaryBeside(const QString& target) {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100 && path_.isEmpty(); ++attempt) {
            const QString name = QStringLiteral("%1/.%2.%3.part")
                                     .arg(info.absolutePath(), info.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            QFile file(name);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                path_ = name;
            } else if (!QFileInfo::exists(name)) {
                cause_ = fileErrorCause(file);
                break;
            }
        }
    }
    // Removes the file unless commit cleared path_, so each early return of Export::run leaves no
    // partial video behind.
    ~TemporaryBeside() {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    const QString& path() const { return path_; }
    const QString& cause() const { return cause_; }

    // Flushed to the disk, then renamed over the target in one step.
    Result<void> commit(const QString& target) {
#ifdef Q_OS_UNIX
        // On Unix the data is fsynced before the rename, so it is on the disk before the target's
        // name points at it.
        QFile file(path_);
        if (file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) != 0)
            return Error{ErrorKind::Io, QStringLiteral("无法写入视频文件（%1）").arg(fileErrorCause(errno))};
#endif
        std::error_code error;
        // rename replaces an existing target in one step; on failure the temporary stays and the
        // destructor removes it.
        std::filesystem::rename(QFile::encodeName(path_).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        if (error)
            return Error{
                ErrorKind::Io,
                QStringLiteral("无法保存视频文件：%1（%2）").arg(target, fileErrorCause(error.value()))};
        // Cleared so the destructor does not remove the file now standing at target.
        path_.clear();
        return {};
    }

private:
    QString path_;
    QString cause_;
};

// The songs as one sound, in the plan's order, each exactly as long as planned (cut or filled
// with silence), faded out at the end.
class SoundTrack {
public:
    // Milliseconds become sound frames at kSoundRate: a 90 000 ms video gives total_ 4 320 000, a
    // 3 000 ms fade 144 000. plan_ and songs_ are held by reference and must outlive the track.
    SoundTrack(const VideoPlan& plan, const std::vector<const VideoItem*>& songs, std::stop_token stop)
        : plan_(plan), songs_(songs), stop_(std::move(stop)), total_(plan.totalMs * kSoundRate / 1000),
          fadeFrames_(plan.soundFadeOutMs * kSoundRate / 1000) {}

    // Writes the sound up to the frame at (exclusive), as far as the track goes.
    Result<void> writeUntil(VideoEncoder& encoder, qint64 at) {
        // Clamped to total_, so calls past the end write nothing; written_ only grows, so asking
        // for less than is written already does nothing.
        at = std::min(at, total_);
        while (written_ < at) {
            if (stop_.stop_requested())
                return stopped();
            if (pending_.empty()) {
                if (Result<void> more = decodeMore(); !more)
                    return more;
            }
            // pending_ holds interleaved stereo, two floats a frame, of which taken_ frames are
            // already sent; count is the lesser of what is still wanted and what is left.
            const qint64 count =
                std::min<qint64>(at - written_, static_cast<qint64>(pending_.size() / 2) - taken_);
            float* first = pending_.data() + 2 * taken_;
            for (qint64 i = 0; i < count; ++i) {
                const qint64 left = total_ - (written_ + i);
                // A linear fade over the last fadeFrames_ frames of the whole track: with 144 000
                // fade frames, the frame 72 000 before the end is halved and the last is scaled by
                // 1/144 000. With no fade frames the test never holds, so there is no division by
                // zero.
                if (left < fadeFrames_) {
                    const float gain = static_cast<float>(left) / static_cast<float>(fadeFrames_);
                    first[2 * i] *= gain;
                    first[2 * i + 1] *= gain;
                }
            }
            if (Result<void> sent = encoder.writeSound(first, count); !sent)
                return sent;
            written_ += count;
            taken_ += count;
            // A used-up stretch is dropped, and the next turn of the loop decodes more.
            if (taken_ * 2 >= static_cast<qint64>(pending_.size())) {
                pending_.clear();
                taken_ = 0;
            }
        }
        return {};
    }

    // The song heard at a time of the video; empty when none.
    QString songAt(qint64 ms) const {
        // Places are half-open spans of the video's time; a time in a gap or past the last song
        // gives an empty name.
        for (const SongPlace& place : plan_.songs) {
            if (ms >= place.startMs && ms < place.startMs + place.heardMs)
                return songs_[static_cast<std::size_t>(place.song)]->name;
        }
        return {};
    }

private:
    // Fills pending_ with the next stretch of the current place's song.
    Result<void> decodeMore() {
        // Past the last place the track is padded with 4096 frames of silence a call until
        // writeUntil reaches total_.
        if (place_ >= plan_.songs.size()) {
            pending_.assign(2 * 4096, 0.0f); // past the last song: silence
            return {};
        }
        const SongPlace& place = plan_.songs[place_];
        // The place's end in sound frames of the video: a place from 10 000 ms heard 5 000 ms ends
        // at frame 720 000.
        const qint64 placeEnd = (place.startMs + place.heardMs) * kSoundRate / 1000;
        // A song is opened, and its resampler made, only when its place is reached; placeDone_
        // starts at the place's start frame.
        if (!decoder_) {
            Result<std::unique_ptr<SongDecoder>> opened =
                openSong(*songs_[static_cast<std::size_t>(place.song)]);
            if (!opened)
                return opened.error();
            decoder_ = std::move(opened).value();
            resampler_ = std::make_unique<SoundResampler>(decoder_->sampleRate());
            if (!resampler_->isValid())
                return Error{ErrorKind::Damaged,
                             QStringLiteral("这首歌不能解码：%1")
                                 .arg(songs_[static_cast<std::size_t>(place.song)]->name)};
            placeDone_ = (place.startMs * kSoundRate / 1000);
        }
        std::vector<qint16> pcm(16384);
        // Asks for 16 384 samples, 32 768 bytes; got counts bytes, turned into frames by
        // kBytesPerFrame. Nothing read, or an error, flushes what the resampler still holds
        // instead.
        const qint64 got =
            decoder_->read(reinterpret_cast<char*>(pcm.data()), static_cast<qint64>(pcm.size() * 2));
        if (got > 0)
            resampler_->convert(pcm.data(), static_cast<int>(got / SongDecoder::kBytesPerFrame), pending_);
        else
            resampler_->flush(pending_);
        const bool songOver = got <= 0;
        // Exactly the place's length: what the song gives beyond is dropped, what it lacks is silence.
        qint64 frames = static_cast<qint64>(pending_.size() / 2);
        // pending_ was empty on entry, so frames counts only this stretch. Beyond placeEnd it is
        // cut off; once the song is over, a short place is made up to placeEnd and the resize
        // fills the gap with zeros.
        if (placeDone_ + frames > placeEnd)
            frames = placeEnd - placeDone_;
        if (songOver && placeDone_ + frames < placeEnd)
            frames = placeEnd - placeDone_;
        pending_.resize(static_cast<std::size_t>(frames) * 2, 0.0f);
        placeDone_ += frames;
        // At placeEnd this song is closed; the next call opens the next place's song.
        if (placeDone_ >= placeEnd) {
            decoder_.reset();
            resampler_.reset();
            ++place_;
        }
        return {};
    }

    const VideoPlan& plan_;
    const std::vector<const VideoItem*>& songs_;
    std::stop_token stop_;
    const qint64 total_;
    const qint64 fadeFrames_;
    std::size_t place_ = 0;
    std::unique_ptr<SongDecoder> decoder_;
    std::unique_ptr<SoundResampler> resampler_;
    qint64 placeDone_ = 0; // sound frames of the video up to the end of what was decoded
    std::vector<float> pending_;
    // Frames of pending_ already handed to the encoder.
    qint64 taken_ = 0;
    // Frames written so far: the track's position.
    qint64 written_ = 0;
};

// The first frame at or after a time.
qint64 firstFrameFrom(qint64 ms) {
    // Rounds up: were kFramesPerSecond 30, 1 000 ms gives frame 30 and 1 010 ms gives (30 300 +
    // 999) / 1000, frame 31.
    return (ms * kFramesPerSecond + 999) / 1000;
}

// Decodes at the size decodeSize picks for the frame and the pan-zoom, from the photo's file or
// its album member; any failure becomes the cannot-be-read message, keeping only Io against
// Damaged. number is the photo's index.
Result<FramePhoto> preparePhoto(const VideoItem& item, const VideoSettings& settings, int number) {
    const auto sizeFor = [&](QSize full) {
        return FramePhoto::decodeSize(full, settings.frameSize, settings.panZoom);
    };
    Result<imaging::DecodedPicture> decoded = [&]() -> Result<imaging::DecodedPicture> {
        if (!item.isAlbumMember())
            return imaging::decodePicture(item.path, sizeFor);
        Result<QByteArray> bytes = memberBytes(item);
        if (!bytes)
            return bytes.error();
        return imaging::decodePicture(bytes.value(), sizeFor);
    }();
    if (!decoded)
        return Error{decoded.error().kind == ErrorKind::Io ? ErrorKind::Io : ErrorKind::Damaged,
                     QStringLiteral("这张照片读不出来：%1").arg(item.name)};
    return FramePhoto(decoded->image, settings.frameSize, settings.panZoom, number);
}

// One run per Export: run appends to photos_ and songs_, and the cue counters only move forward.
class Export {
public:
    Export(const VideoSettings& settings, const ProgressReport& progress, std::stop_token stop)
        : settings_(settings), progress_(progress), stop_(std::move(stop)) {}

    Result<void> run(const std::vector<VideoItem>& items, const QString& target) {
        // Items keep their order within each kind; photos_ and songs_ point into items, which must
        // outlive run.
        for (const VideoItem& item : items)
            (item.kind == VideoItem::Kind::Photo ? photos_ : songs_).push_back(&item);
        if (photos_.empty())
            return Error{ErrorKind::InvalidInput, QStringLiteral("没有照片，不能导出视频")};
        const QSize size = settings_.frameSize;
        // Each side must be at least 16 and even, as the encoder's frame size is.
        if (size.width() < 16 || size.height() < 16 || size.width() % 2 || size.height() % 2)
            return Error{ErrorKind::InvalidInput, QStringLiteral("视频的画面大小不对")};

        // Every song is opened and scanned before anything is written, so an undecodable song
        // fails the export before the temporary file is made.
        std::vector<PlannedSong> planned;
        for (const VideoItem* item : songs_) {
            Result<PlannedSong> song = readSong(*item);
            if (!song)
                return song.error();
            planned.push_back(std::move(song).value());
        }
        plan_ = planVideo(static_cast<int>(photos_.size()), planned, settings_.secondsPerPhoto);
        // Without lyrics the cues go, which also leaves the subtitle track out below.
        if (settings_.lyrics == LyricsChoice::None)
            plan_.cues.clear();

        TemporaryBeside temporary(target);
        if (temporary.path().isEmpty())
            return Error{ErrorKind::Io,
                         QStringLiteral("无法在目标文件夹中建立视频文件（%1）").arg(temporary.cause())};
        EncoderSettings encoding;
        encoding.frameSize = size;
        // The tracks follow the plan: no songs, no sound track.
        encoding.withSound = !plan_.songs.empty();
        encoding.withCues = !plan_.cues.empty();
        Result<std::unique_ptr<VideoEncoder>> encoder = VideoEncoder::open(temporary.path(), encoding);
        if (!encoder)
            return encoder.error();
        if (Result<void> written = writeFrames(*encoder.value()); !written)
            return written;
        // A stop seen after the last frame still skips finish; the temporary file is then removed.
        if (stop_.stop_requested())
            return stopped();
        if (Result<void> finished = encoder.value()->finish(); !finished)
            return finished;
        // finish has closed the file; the encoder is released too before the temporary is fsynced
        // and renamed.
        encoder.value().reset();
        return temporary.commit(target);
    }

private:
    // Without a callback there are no reports; photos count from 1, with 0 while songs are read,
    // and the total is in frames.
    void report(const QString& photo, const QString& song, int photoNumber, qint64 done) {
        if (!progress_)
            return;
        progress_(VideoProgress{photo, song, photoNumber, static_cast<int>(photos_.size()), done,
                                plan_.totalFrames});
    }

    // Scanning gives the song's exact length, and a stop during the scan is checked right after
    // it. A length of 0 or less counts as a damaged song; lyrics are looked up only when they will
    // be used.
    Result<PlannedSong> readSong(const VideoItem& item) {
        report({}, item.name, 0, 0);
        if (stop_.stop_requested())
            return stopped();
        Result<std::unique_ptr<SongDecoder>> decoder = openSong(item);
        if (!decoder)
            return decoder.error();
        decoder.value()->scan(stop_);
        if (stop_.stop_requested())
            return stopped();
        PlannedSong song;
        song.lengthMs =
            SongDecoder::framesToMs(decoder.value()->lengthFrames(), decoder.value()->sampleRate());
        if (song.lengthMs <= 0)
            return Error{ErrorKind::Damaged, QStringLiteral("这首歌不能解码：%1").arg(item.name)};
        if (settings_.lyrics != LyricsChoice::None)
            song.lines = lyricsOf(item, settings_.lyricsLibrary);
        return song;
    }

    // The lyrics drawn on a frame: the cue it falls in, made into a band once per cue.
    const YuvOverlay* overlayAt(qint64 frame) {
        // Expects frames that do not go back: nextCue_ only passes cues that have ended by frame.
        // A cue's band is drawn once and reused for all its frames; overlayCue_ starting at
        // SIZE_MAX makes the first cue always drawn.
        if (settings_.lyrics != LyricsChoice::Drawn)
            return nullptr;
        while (nextCue_ < plan_.cues.size() && firstFrameFrom(plan_.cues[nextCue_].endMs) <= frame)
            ++nextCue_;
        if (nextCue_ >= plan_.cues.size() || firstFrameFrom(plan_.cues[nextCue_].startMs) > frame)
            return nullptr;
        if (overlayCue_ != nextCue_) {
            overlay_ = lyricsOverlay(plan_.cues[nextCue_].text, settings_.look, settings_.frameSize);
            overlayCue_ = nextCue_;
        }
        return &overlay_;
    }

    // The first frame after frame where the drawn lyrics change.
    qint64 lyricsChangeAfter(qint64 frame) const {
        // Takes every cue's start and end frame in order and returns the first one after frame, so
        // the cues must be in time order; with none left, the end of the video.
        if (settings_.lyrics != LyricsChoice::Drawn)
            return plan_.totalFrames;
        for (const Cue& cue : plan_.cues) {
            for (const qint64 edge : {firstFrameFrom(cue.startMs), firstFrameFrom(cue.endMs)}) {
                if (edge > frame)
                    return edge;
            }
        }
        return plan_.totalFrames;
    }

    Result<void> writeCuesUntil(VideoEncoder& encoder, qint64 ms) {
        // Each cue beginning at or before ms is written once, before the pictures it shows over.
        while (cuesWritten_ < plan_.cues.size() && plan_.cues[cuesWritten_].startMs <= ms) {
            const Cue& cue = plan_.cues[cuesWritten_++];
            if (Result<void> written = encoder.writeCue(cue.startMs, cue.endMs, cue.text); !written)
                return written;
        }
        return {};
    }

    Result<void> writeFrames(VideoEncoder& encoder) {
        SoundTrack sound(plan_, songs_, stop_);
        std::optional<FramePhoto> previous;
        YuvPicture frame(settings_.frameSize);
        // The ground colour as a 2×2 picture: only its first Y, U and V values are used, as the
        // colour the end fades to.
        const YuvPicture ground = yuvOf([&] {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(kGround);
            return image;
        }());
        const qint64 fadeOutFrom = plan_.totalFrames - plan_.pictureFadeOutFrames;

        for (std::size_t i = 0; i < photos_.size(); ++i) {
            const PhotoSpan& span = plan_.photos[i];
            const QString& name = photos_[i]->name;
            report(name, sound.songAt(msOfFrame(span.firstFrame)), static_cast<int>(i) + 1, span.firstFrame);
            if (stop_.stop_requested())
                return stopped();
            Result<FramePhoto> prepared = preparePhoto(*photos_[i], settings_, static_cast<int>(i));
            if (!prepared)
                return prepared.error();
            FramePhoto& current = prepared.value();
            const double spanFrames = static_cast<double>(span.endFrame - span.firstFrame);

            for (qint64 f = span.firstFrame; f < span.endFrame;) {
                if (stop_.stop_requested())
                    return stopped();
                const qint64 inSpan = f - span.firstFrame;
                // A crossfade only from the second photo on, over its first fadeInFrames frames.
                const bool fading = previous && inSpan < span.fadeInFrames;
                const bool fadingOut = f >= fadeOutFrom;
                // A still photo between fades and lyrics changes is one picture written many times,
                // a second at a time, so that a stop is heard soon.
                qint64 runEnd = f + 1;
                // A run is at least one frame and stops at the span's end, the fade-out, the next
                // lyrics change and one second: with the lyrics changing 8 frames on and the rest
                // farther, runEnd is f + 8.
                if (!fading && !fadingOut && current.isStill())
                    runEnd = std::min({span.endFrame, fadeOutFrom, std::max(f + 1, lyricsChangeAfter(f)),
                                       f + kFramesPerSecond});
                if (fading) {
                    const PhotoSpan& before = plan_.photos[i - 1];
                    // Frame f measured along the previous photo's own span, so it keeps moving
                    // through the crossfade.
                    const double beforeAlong =
                        double(f - before.firstFrame) / double(before.endFrame - before.firstFrame);
                    const YuvPicture& from = previous->at(beforeAlong);
                    // The weight (inSpan + 1) / (fadeInFrames + 1) never reaches 0 or 1: with 4
                    // fade frames it runs 0.2, 0.4, 0.6, 0.8.
                    blend(from, current.at(inSpan / spanFrames), double(inSpan + 1) / (span.fadeInFrames + 1),
                          frame);
                } else {
                    const YuvPicture& picture = current.at(inSpan / spanFrames);
                    // Only the planes are copied, so the fade and the lyrics band below change
                    // frame and not the photo's own picture.
                    frame.y = picture.y;
                    frame.u = picture.u;
                    frame.v = picture.v;
                }
                if (fadingOut) {
                    // t likewise stays between 0 and 1: with 10 fade-out frames the first is at
                    // 1/11 and the last at 10/11.
                    const double t = double(f - fadeOutFrom + 1) / (plan_.pictureFadeOutFrames + 1);
                    fadeTowards(frame, ground.y[0], ground.u[0], ground.v[0], t);
                }
                if (const YuvOverlay* overlay = overlayAt(f))
                    layOver(frame, *overlay);

                // Cues up to the run's end, then its pictures, then the sound up to the same
                // instant: the three streams reach the encoder in time order.
                if (Result<void> cues = writeCuesUntil(encoder, msOfFrame(runEnd)); !cues)
                    return cues;
                if (Result<void> written = encoder.writePicture(frame, runEnd - f); !written)
                    return written;
                // The sound frame matching runEnd: were kFramesPerSecond 30, frame 60 is sound
                // frame 96 000.
                if (Result<void> heard = sound.writeUntil(encoder, runEnd * kSoundRate / kFramesPerSecond);
                    !heard)
                    return heard;
                // Reports once for each second of video crossed, not for every run.
                if (runEnd / kFramesPerSecond != f / kFramesPerSecond)
                    report(name, sound.songAt(msOfFrame(runEnd)), static_cast<int>(i) + 1, runEnd);
                f = runEnd;
            }
            // The finished photo is kept for the next one's crossfade.
            previous.emplace(std::move(current));
        }
        // The remaining sound is written out to the planned total, silence included if the songs
        // end early.
        return sound.writeUntil(encoder, plan_.totalMs * kSoundRate / 1000);
    }

    // Both are references to exportVideo's arguments, which live for the whole call.
    const VideoSettings& settings_;
    const ProgressReport& progress_;
    std::stop_token stop_;
    std::vector<const VideoItem*> photos_;
    std::vector<const VideoItem*> songs_;
    VideoPlan plan_;
    // The first cue that had not ended at the last frame asked about.
    std::size_t nextCue_ = 0;
    std::size_t overlayCue_ = SIZE_MAX;
    YuvOverlay overlay_;
    std::size_t cuesWritten_ = 0;
};

} // namespace

// One Export per call; a stop, a bad input or any failed read or write comes back as an Error, and
// on success the video stands at target.
Result<void> exportVideo(const std::vector<VideoItem>& items, const VideoSettings& settings,
                         const QString& target, const ProgressReport& progress, std::stop_token stop) {
    return Export(settings, progress, std::move(stop)).run(items, target);
}

} // namespace lyalbum::video
