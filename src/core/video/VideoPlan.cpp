#include "VideoPlan.h"

#include <algorithm>

namespace lyalbum::video {
namespace {

// The songs' lines as cues from start for heardMs: a blank line only ends the one before it.
void addCues(std::vector<Cue>& cues, const PlannedSong& song, qint64 start, qint64 heardMs) {
    const std::vector<TimedLine>& lines = song.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const qint64 from = lines[i].ms;
        // Of lines sharing a time, the last is the one heard (as the player marks it).
        if (from < 0 || from >= heardMs || (i + 1 < lines.size() && lines[i + 1].ms == from))
            continue;
        qint64 to = heardMs;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].ms > from) {
                to = std::min(lines[j].ms, heardMs);
                break;
            }
        }
        if (to <= from || lines[i].text.trimmed().isEmpty())
            continue;
        cues.push_back({start + from, start + to, lines[i].text});
    }
}

} // namespace

VideoPlan planVideo(int photoCount, const std::vector<PlannedSong>& songs, int secondsPerPhoto) {
    VideoPlan plan;
    if (photoCount <= 0)
        return plan;
    const qint64 perPhotoMs = std::max<qint64>(kShortestPhotoMs, qint64(secondsPerPhoto) * 1000);
    qint64 musicMs = 0;
    for (const PlannedSong& song : songs)
        musicMs += std::max<qint64>(0, song.lengthMs);

    // The music sets the length when every photo gets its shortest time in it.
    const bool musicLong = musicMs >= kShortestPhotoMs * photoCount;
    plan.totalMs = musicLong ? musicMs : perPhotoMs * photoCount;
    plan.totalFrames = (plan.totalMs * kFramesPerSecond + 999) / 1000;

    const int fullFade = static_cast<int>(frameAtMs(kCrossFadeMs));
    for (int i = 0; i < photoCount; ++i) {
        PhotoSpan span;
        span.firstFrame = plan.totalFrames * i / photoCount;
        span.endFrame = plan.totalFrames * (i + 1) / photoCount;
        if (i > 0)
            span.fadeInFrames =
                static_cast<int>(std::min<qint64>(fullFade, (span.endFrame - span.firstFrame) / 2));
        plan.photos.push_back(span);
    }
    const PhotoSpan& last = plan.photos.back();
    plan.pictureFadeOutFrames =
        static_cast<int>(std::min(frameAtMs(kPictureFadeOutMs), (last.endFrame - last.firstFrame) / 4));

    if (musicMs > 0) {
        // Songs in order, from the first again while the photos last.
        qint64 at = 0;
        for (std::size_t i = 0; at < plan.totalMs; i = (i + 1) % songs.size()) {
            const qint64 length = std::max<qint64>(0, songs[i].lengthMs);
            if (length == 0)
                continue;
            const qint64 heard = std::min(length, plan.totalMs - at);
            plan.songs.push_back({static_cast<int>(i), at, heard});
            addCues(plan.cues, songs[i], at, heard);
            at += heard;
        }
        plan.soundFadeOutMs = std::min(kSoundFadeOutMs, plan.totalMs / 2);
    }
    return plan;
}

} // namespace lyalbum::video
