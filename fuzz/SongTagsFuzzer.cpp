// Feeds arbitrary bytes to the song tag reader as an album song's bytes: the first byte picks the
// name its kind is guessed from, the rest is the song. Reading the tag, the lyrics, the cover and
// the length must not crash; title and artist are never empty ("?" when nothing names them), and
// timed lyrics always hold a time tag.

#include "core/player/SongTags.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::player;
    if (size < 1)
        return 0;
    static const char16_t* const names[] = {u"a.mp3", u"a.flac", u"a.ogg", u"a.opus",
                                            u"a.m4a", u"a.wav",  u"a.bin"};
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QStringView name(names[data[0] % std::size(names)]);
    const SongDetails song = readSongBytes(bytes, name, WithLyrics | WithCover | WithLength);
    if (song.tag.title.isEmpty() || song.tag.artist.isEmpty())
        std::abort();
    if (song.lyrics.kind == LyricsKind::Timed && !song.lyrics.text.contains(u'['))
        std::abort();
    if (song.lengthMs && *song.lengthMs < 0)
        std::abort();
    if (!song.cover.isEmpty())
        (void)coverPicture(song.cover, 64);
    if (readSongBytes(bytes, name).tag != song.tag)
        std::abort(); // the tag never depends on what else is read
    return 0;
}
