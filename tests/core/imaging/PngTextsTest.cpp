/*
 * Checks readPngTexts and pngChunksFit on PNG bytes built by hand, so each chunk's length, type
 * and contents are exactly known. chunk, png and zlib assemble the pieces. The cases cover each
 * text chunk form, the limit on inflated text, damaged streams, and chunks that run past the file
 * or lie after the pixels.
 */
#include "core/imaging/PngTexts.h"

#include "support/QtPrinters.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace lyalbum;
using imaging::readPngTexts;

namespace {

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(data.size()), bytes.data());
    return bytes + QByteArray(type, 4) + data + QByteArray(4, '\0'); // the checksum is not read
}

QByteArray png(const QByteArray& chunks) {
    // Any chunks given sit between IHDR and IDAT, so they count as coming before the pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", QByteArray(13, '\0')) + chunks +
           chunk("IDAT", "x") + chunk("IEND", {});
}

// A zlib stream (qCompress puts the length before it).
QByteArray zlib(const QByteArray& text) {
    // qCompress prefixes the uncompressed length as four big-endian bytes; dropping them leaves
    // the bare zlib stream that zTXt and iTXt carry.
    return qCompress(text).sliced(4);
}

} // namespace

TEST(PngTexts, EveryTextChunkFormAndTheirLimits) {
    const QByteArray full(imaging::kLargestPngText, 'a');
    struct Case {
        const char* name;
        QByteArray bytes;
        QHash<QByteArray, QByteArray> texts;
    };
    // In iTXt, the key is followed by a compression flag, a method, a language and a translated
    // keyword, each text field ending in a zero byte. The compressed case sets the flag to 1 and
    // leaves both text fields empty.
    const Case cases[] = {
        {"tEXt",
         png(chunk("tEXt", QByteArray("Thumb::URI\0file:///a.jpg", 24))),
         {{"Thumb::URI", "file:///a.jpg"}}},
        {"zTXt",
         png(chunk("zTXt", QByteArray("Thumb::MTime\0\0", 14) + zlib("1700000000"))),
         {{"Thumb::MTime", "1700000000"}}},
        {"iTXt plain",
         png(chunk("iTXt", QByteArray("Software\0\0\0en\0\0lyalbum", 22))),
         {{"Software", "lyalbum"}}},
        {"iTXt compressed",
         png(chunk("iTXt", QByteArray("Software\0\1\0\0\0", 13) + zlib("lyalbum"))),
         {{"Software", "lyalbum"}}},
        {"a text of the largest length",
         png(chunk("zTXt", QByteArray("k\0\0", 3) + zlib(full))),
         {{"k", full}}},
        // Sixteen megabytes of zeros in a few kilobytes: dropped while inflating, never held whole.
        {"a compressed text that inflates past the limit",
         png(chunk("zTXt", QByteArray("k\0\0", 3) + zlib(QByteArray(16 * 1024 * 1024, '\0')))),
         {}},
        {"a damaged stream", png(chunk("zTXt", QByteArray("k\0\0", 3) + zlib("text").chopped(3))), {}},
        {"no key", png(chunk("tEXt", QByteArray("\0text", 5))), {}},
        {"after the pixels", png({}) + chunk("tEXt", QByteArray("k\0v", 3)), {}},
        {"a chunk longer than the file",
         QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("tEXt", QByteArray("k\0v", 3)).chopped(5),
         {}},
        {"not a PNG", QByteArray("GIF89a") + chunk("tEXt", QByteArray("k\0v", 3)), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPngTexts(c.bytes), c.texts) << c.name;
}

TEST(PngTexts, OnlyAFileWhoseChunksFitIsDecoded) {
    const QByteArray sound = png(chunk("tEXt", QByteArray("k\0v", 3)));
    EXPECT_TRUE(imaging::pngChunksFit(sound));
    // A text chunk whose length runs past the file (the fuzzer's input: the decoder reserved
    // 1.9 GB for it), anywhere before IEND; and a file without IEND.
    QByteArray runsPast = sound;
    // Offset 8 + 25 skips the signature and the 25-byte IHDR chunk, landing on the tEXt chunk's
    // length field.
    qToBigEndian(quint32(0x74000017), runsPast.data() + 8 + 25);
    EXPECT_FALSE(imaging::pngChunksFit(runsPast));
    QByteArray afterPixels = png({});
    // IEND takes the last 12 bytes. The inserted tEXt header claims one data byte but carries
    // none, so the walk reads IEND's bytes as that chunk's data and never lands on IEND.
    afterPixels.insert(afterPixels.size() - 12, chunk("tEXt", "k").chopped(5));
    EXPECT_FALSE(imaging::pngChunksFit(afterPixels));
    EXPECT_FALSE(imaging::pngChunksFit(sound.chopped(12)));
    EXPECT_FALSE(imaging::pngChunksFit("GIF89a"));
}
