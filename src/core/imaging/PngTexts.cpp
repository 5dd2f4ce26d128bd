/*
 * Walks a PNG's chunk list straight from its bytes, each chunk a 4-byte big-endian length, a
 * 4-byte type, its data and a 4-byte checksum, which makes length + 12 bytes in all. readPngTexts
 * collects text chunks until the first IDAT and inflates compressed ones through a bounded single
 * zlib call. pngChunksFit checks that each chunk up to IEND lies within the buffer.
 */
#include "PngTexts.h"

#include <zlib.h>

#include <optional>

namespace lyalbum::imaging {
namespace {

// A zlib stream's text, or nothing when it is damaged or inflates past kLargestPngText: a few
// kilobytes of zeros can stand for gigabytes, so the output is bounded while it is made.
std::optional<QByteArray> inflated(QByteArrayView compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    // One byte over the limit, so output that fills the buffer shows the text was too long rather
    // than exactly kLargestPngText.
    QByteArray text(kLargestPngText + 1, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    // A single Z_FINISH call into the fixed buffer: when the output space runs out first, the
    // result is not Z_STREAM_END and the text is dropped.
    const int result = inflate(&stream, Z_FINISH);
    const qsizetype produced = text.size() - static_cast<qsizetype>(stream.avail_out);
    // Frees zlib's state on every path after a successful init.
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced > kLargestPngText)
        return std::nullopt;
    text.truncate(produced);
    return text;
}

} // namespace

QHash<QByteArray, QByteArray> readPngTexts(QByteArrayView png) {
    QHash<QByteArray, QByteArray> texts;
    if (!png.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return texts;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(png[i])); };
        const quint32 length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const QByteArrayView type = png.sliced(at + 4, 4);
        // Compared as png.size() - at - 12 rather than at + length, so a length near 2^32 cannot
        // wrap the sum; an overrunning chunk ends the walk.
        if (length > quint32(png.size() - at - 12) || type == "IDAT")
            break;
        const QByteArrayView chunk = png.sliced(at + 8, length);
        at += 12 + qsizetype(length);
        const qsizetype nul = chunk.indexOf('\0');
        // No NUL, or a NUL first (an empty key), skips the chunk.
        if (nul <= 0)
            continue;
        const QByteArray key = chunk.first(nul).toByteArray();
        QByteArrayView rest = chunk.sliced(nul + 1);
        if (type == "tEXt") {
            texts.insert(key, rest.toByteArray());
        } else if (type == "zTXt" && !rest.isEmpty()) {
            // The byte after a zTXt key's NUL is the compression method; it is skipped, not
            // checked.
            if (const auto text = inflated(rest.sliced(1)))
                texts.insert(key, *text);
        } else if (type == "iTXt" && rest.size() >= 2) {
            // Compression flag and method, then language and translated key, each ended by NUL.
            const bool compressed = rest[0] != 0;
            rest = rest.sliced(2);
            const qsizetype language = rest.indexOf('\0');
            // Both NULs must be found, or the chunk is skipped.
            const qsizetype translated = language < 0 ? -1 : rest.indexOf('\0', language + 1);
            if (translated < 0)
                continue;
            rest = rest.sliced(translated + 1);
            if (!compressed)
                texts.insert(key, rest.toByteArray());
            else if (const auto text = inflated(rest))
                texts.insert(key, *text);
        }
    }
    return texts;
}

// A 20-byte buffer whose first chunk claims 100 bytes fails, since 100 > 20 - 8 - 12; running out
// of bytes before IEND also fails.
bool pngChunksFit(QByteArrayView png) {
    if (!png.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return false;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(png[i])); };
        const quint32 length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (length > quint32(png.size() - at - 12))
            return false;
        if (png.sliced(at + 4, 4) == "IEND")
            return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

} // namespace lyalbum::imaging
