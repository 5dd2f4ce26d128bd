#pragma once
// What a lyrics service is told about the song playing, and whether it may be told anything:
// the songs of an album with a password never leave the computer, not even by their names.

#include <QString>

#include <optional>

namespace lyalbum::album {
class Keyring;
}
namespace lyalbum::player {
class NowPlaying;
struct SongSource;
} // namespace lyalbum::player

namespace lyalbum::lyrics {

struct LyricsQuery {
    QString artist; // empty when the song does not say
    QString title;
    QString album;                      // empty when the song does not say
    std::optional<int> durationSeconds; // nothing while the length is not known
    friend bool operator==(const LyricsQuery&, const LyricsQuery&) = default;
};

// The query for the song playing: artist, title and album of its tag, the file's base name as the
// title when the tag has none, and the length rounded to whole seconds.
LyricsQuery lyricsQueryFor(const player::NowPlaying& song);

// False for a member of an album with a password: one unlocked in this run, one whose list says
// so, and one that cannot be read to tell.
bool songMayBeSent(const player::SongSource& song, const album::Keyring& keyring);

} // namespace lyalbum::lyrics
