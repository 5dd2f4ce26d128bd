#pragma once
// How deep a song's tags nest, counted before TagLib reads them: TagLib follows nested ID3v2
// chapter frames and MP4 boxes by recursion, so a file of a few hundred kilobytes nesting
// thousands deep would overflow the stack of whichever thread reads its tags. Songs nest a few
// levels; past a sane depth the tags are left unread and the song plays without them.

#include <QByteArray>

#include <functional>

namespace lyalbum::player {

// Reads up to size bytes at offset (fewer at the end, none past it).
using ReadAt = std::function<QByteArray(qint64 offset, qint64 size)>;

// Deeper than any real song nests: chapters within tables of contents within chapters…
inline constexpr int kMostId3Nesting = 8;
// moov > trak > mdia > minf > stbl > stsd…, and moov > udta > meta > ilst.
inline constexpr int kMostMp4Nesting = 32;

// Whether the tags at the start of a song of length bytes (its ID3v2 tag, a WAV's id3 chunk, and
// for an MP4 its boxes) nest deeper than TagLib may safely follow.
bool tagsNestTooDeeply(const ReadAt& read, qint64 length, bool mp4);

} // namespace lyalbum::player
