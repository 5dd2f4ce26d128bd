#pragma once
// The texts a PNG carries before its pixels (tEXt, zTXt and iTXt chunks), read from its bytes
// without decoding it: the shared thumbnail cache records there which file a picture shows. The
// cache's files are written by other programs, so anything may be in them.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

namespace lyalbum::imaging {

// No text the cache needs is longer; a compressed text that inflates past it is dropped.
inline constexpr qsizetype kLargestPngText = 64 * 1024;

// Key → text of every text chunk before the first IDAT (a later chunk with the same key wins).
// Nothing for bytes that do not start as a PNG; chunk checksums are not checked.
QHash<QByteArray, QByteArray> readPngTexts(QByteArrayView png);

// True when the bytes are a PNG whose chunks, from the signature to IEND, each lie inside them.
// The PNG decoder takes a chunk's length as it is written and may reserve that much memory first
// (gigabytes for a few bytes): a file that fails this is not handed to it.
bool pngChunksFit(QByteArrayView png);

} // namespace lyalbum::imaging
