// Photos whose few bytes of header promise more than a photo may take: refused before anything
// is decoded, or decoded at the size they are shown at; never blown up to a size a header claims.
#include "core/imaging/DecodeMemory.h"
#include "core/imaging/ExifPreview.h"
#include "core/imaging/HeifIndex.h"
#include "core/imaging/HeifPictures.h"
#include "core/imaging/JpegFrame.h"
#include "core/imaging/PictureDecode.h"
#include "support/PhotoMaking.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace lyalbum;
using namespace lyalbum::imaging;
using namespace lyalbum::test;

namespace {

void putLittle(QByteArray& bytes, qsizetype at, quint32 value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

void appendBig(QByteArray& bytes, quint64 value, int count) {
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

QByteArray box(const char* type, const QByteArray& body) {
    QByteArray bytes;
    appendBig(bytes, quint64(8 + body.size()), 4);
    return bytes + type + body;
}

QByteArray fullBox(const char* type, int version, int flags, const QByteArray& body) {
    QByteArray head;
    appendBig(head, quint64(version) << 24 | quint64(flags), 4);
    return box(type, head + body);
}

// A BMP of width × height, 8 bits of palette, RLE8: the data ends the picture at once.
QByteArray rle8Bmp(int width, int height) {
    QByteArray bmp(14 + 40 + 256 * 4, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLittle(bmp, 10, quint32(bmp.size()), 4);
    putLittle(bmp, 14, 40, 4);
    putLittle(bmp, 18, quint32(width), 4);
    putLittle(bmp, 22, quint32(height), 4);
    putLittle(bmp, 26, 1, 2);
    putLittle(bmp, 28, 8, 2);
    putLittle(bmp, 30, 1, 4); // BI_RLE8
    putLittle(bmp, 46, 256, 4);
    bmp.append("\x00\x01", 2); // end of bitmap
    putLittle(bmp, 2, quint32(bmp.size()), 4);
    return bmp;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG header claiming width × height (grey or RGB, of bitDepth), with image data of nothing.
QByteArray pngClaiming(int width, int height, int bitDepth, bool rgb) {
    QByteArray ihdr;
    appendBig(ihdr, quint64(width), 4);
    appendBig(ihdr, quint64(height), 4);
    ihdr.append(char(bitDepth));
    ihdr.append(char(rgb ? 2 : 0));
    ihdr.append(3, '\0');
    const auto chunk = [](const char* type, const QByteArray& body) {
        QByteArray bytes;
        appendBig(bytes, quint64(body.size()), 4);
        const QByteArray typed = type + body;
        bytes += typed;
        appendBig(bytes, crc32(typed), 4);
        return bytes;
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray()) +
           chunk("IEND", QByteArray());
}

// An uncompressed RGBA TIFF header claiming width × height, its one strip pointing past the end.
QByteArray rgbaTiff(int width, int height) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    struct Entry {
        quint16 tag;
        quint16 type;
        quint32 value;
    };
    const Entry entries[] = {{256, 4, quint32(width)},
                             {257, 4, quint32(height)},
                             {258, 3, 8},
                             {259, 3, 1},
                             {262, 3, 2},
                             {273, 4, 4096},
                             {277, 3, 4},
                             {278, 4, quint32(height)},
                             {279, 4, 16},
                             {338, 3, 2}};
    QByteArray directory(2, '\0');
    putLittle(directory, 0, quint32(std::size(entries)), 2);
    for (const Entry& e : entries) {
        QByteArray field(12, '\0');
        putLittle(field, 0, e.tag, 2);
        putLittle(field, 2, e.type, 2);
        putLittle(field, 4, 1, 4);
        putLittle(field, 8, e.value, e.type == 3 ? 2 : 4);
        directory += field;
    }
    directory.append(4, '\0');
    return tiff + directory;
}

// A lossless WebP header claiming width × height.
QByteArray losslessWebp(int width, int height) {
    QByteArray vp8l(5, '\0');
    vp8l[0] = char(0x2f);
    const quint32 bits = quint32(width - 1) | quint32(height - 1) << 14;
    putLittle(vp8l, 1, bits, 4);
    vp8l.append(16, '\0');
    QByteArray riff("RIFF\0\0\0\0WEBPVP8L", 16);
    QByteArray length(4, '\0');
    putLittle(length, 0, quint32(vp8l.size()), 4);
    riff += length + vp8l;
    putLittle(riff, 4, quint32(riff.size() - 8), 4);
    return riff;
}

// A small JPEG of Qt's writer with its frame header saying width × height.
QByteArray jpegClaiming(int width, int height, bool progressive) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(quarters(16, 16)));
    const qsizetype frame = jpeg.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    EXPECT_GT(frame, 0);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xff);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xff);
    return jpeg;
}

// The boxes of an ISO base media file, by type.
std::optional<QByteArray> childBox(const QByteArray& bytes, const char* type, qsizetype skip = 0) {
    for (qsizetype at = skip; at + 8 <= bytes.size();) {
        const quint32 size = quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
                             quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
        if (size < 8 || at + size > bytes.size())
            return std::nullopt;
        if (bytes.mid(at + 4, 4) == type)
            return bytes.mid(at, size);
        at += size;
    }
    return std::nullopt;
}

quint64 bigAt(const QByteArray& bytes, qsizetype at, int count) {
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// The coded picture and its decoder configuration box from a one-picture file of libheif's
// encoder (its single item, no thumbnail).
struct CodedTile {
    QByteArray configuration; // the whole hvcC or av1C box
    QByteArray data;
};

CodedTile codedTileOf(const QByteArray& file, HeifCodec codec) {
    CodedTile tile;
    const auto meta = childBox(file, "meta");
    EXPECT_TRUE(meta.has_value());
    const auto iprp = childBox(*meta, "iprp", 12);
    const auto ipco = iprp ? childBox(*iprp, "ipco", 8) : std::nullopt;
    const auto configuration =
        ipco ? childBox(*ipco, codec == HeifCodec::Hevc ? "hvcC" : "av1C", 8) : std::nullopt;
    const auto iloc = childBox(*meta, "iloc", 12);
    EXPECT_TRUE(configuration && iloc);
    if (!configuration || !iloc)
        return tile;
    tile.configuration = *configuration;
    // iloc: the sizes of offset, length, base offset (and index), then the one item's extents.
    const int version = quint8((*iloc)[8]);
    const int offsetSize = quint8((*iloc)[12]) >> 4;
    const int lengthSize = quint8((*iloc)[12]) & 15;
    const int baseSize = quint8((*iloc)[13]) >> 4;
    const int indexSize = version >= 1 ? quint8((*iloc)[13]) & 15 : 0;
    qsizetype at = 14 + (version < 2 ? 2 : 4); // item count
    at += version < 2 ? 2 : 4;                 // item ID
    if (version >= 1)
        at += 2; // construction method
    at += 2;     // data reference index
    const quint64 base = bigAt(*iloc, at, baseSize);
    at += baseSize + 2; // extent count
    at += indexSize;
    const quint64 offset = bigAt(*iloc, at, offsetSize);
    const quint64 length = bigAt(*iloc, at + offsetSize, lengthSize);
    tile.data = file.mid(qsizetype(base + offset), qsizetype(length));
    return tile;
}

// A HEIF file whose primary picture is a grid of columns × rows copies of one coded tile (as a
// crafted file names one small tile a thousand times), or, with columns 0, the tile alone with
// its size box saying claimed.
QByteArray heifGrid(const CodedTile& tile, HeifCodec codec, QSize tileSize, int columns, int rows,
                    QSize claimed = {}) {
    const bool grid = columns > 0;
    const QByteArray codedType = codec == HeifCodec::Hevc ? "hvc1" : "av01";
    const auto ispe = [](QSize size) {
        QByteArray body;
        appendBig(body, quint64(size.width()), 4);
        appendBig(body, quint64(size.height()), 4);
        return fullBox("ispe", 0, 0, body);
    };
    QByteArray hdlr(4, '\0');
    hdlr += "pict";
    hdlr.append(13, '\0');
    QByteArray pitm;
    appendBig(pitm, 1, 2);
    const auto infe = [](int id, const QByteArray& type, bool hidden) {
        QByteArray body;
        appendBig(body, quint64(id), 2);
        appendBig(body, 0, 2);
        body += type;
        body.append('\0');
        return fullBox("infe", 2, hidden ? 1 : 0, body);
    };
    QByteArray iinfBody;
    appendBig(iinfBody, grid ? 2 : 1, 2);
    iinfBody +=
        grid ? QByteArray(infe(1, "grid", false) + infe(2, codedType, true)) : infe(1, codedType, false);
    QByteArray gridData;
    appendBig(gridData, 0, 2); // version, flags: 16-bit sizes
    if (grid) {
        gridData.append(char(rows - 1));
        gridData.append(char(columns - 1));
        appendBig(gridData, quint64(columns * tileSize.width()), 2);
        appendBig(gridData, quint64(rows * tileSize.height()), 2);
    }
    QByteArray ipco = ispe(grid                ? QSize(columns * tileSize.width(), rows * tileSize.height())
                           : claimed.isValid() ? claimed
                                               : tileSize) +
                      tile.configuration + ispe(tileSize);
    QByteArray ipma;
    appendBig(ipma, grid ? 2 : 1, 4);
    if (grid) {
        ipma.append("\x00\x01\x01\x01", 4);     // item 1: ispe
        ipma.append("\x00\x02\x02\x82\x03", 5); // item 2: configuration (essential), ispe
    } else {
        ipma.append("\x00\x01\x02\x01\x82", 5); // item 1: ispe, configuration
    }
    const QByteArray iprp = box("iprp", box("ipco", ipco) + fullBox("ipma", 0, 0, ipma));
    QByteArray iref;
    if (grid) {
        QByteArray dimg;
        appendBig(dimg, 1, 2);
        appendBig(dimg, quint64(columns * rows), 2);
        for (int i = 0; i < columns * rows; ++i)
            appendBig(dimg, 2, 2);
        iref = fullBox("iref", 0, 0, box("dimg", dimg));
    }
    const QByteArray brand = codec == HeifCodec::Hevc ? "heic" : "avif";
    const QByteArray ftyp = box("ftyp", brand + QByteArray(4, '\0') + "mif1" + brand);
    // iloc (version 1, 4-byte offsets and lengths): the grid's data in idat, the tile in mdat.
    const auto metaWith = [&](quint64 tileOffset) {
        QByteArray iloc;
        iloc.append("\x44\x00", 2);
        appendBig(iloc, grid ? 2 : 1, 2);
        if (grid) {
            appendBig(iloc, 1, 2);
            appendBig(iloc, 1, 2); // construction method 1: idat
            appendBig(iloc, 0, 2);
            appendBig(iloc, 1, 2);
            appendBig(iloc, 0, 4);
            appendBig(iloc, quint64(gridData.size()), 4);
        }
        appendBig(iloc, grid ? 2 : 1, 2);
        appendBig(iloc, 0, 2);
        appendBig(iloc, 0, 2);
        appendBig(iloc, 1, 2);
        appendBig(iloc, tileOffset, 4);
        appendBig(iloc, quint64(tile.data.size()), 4);
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, hdlr) + fullBox("pitm", 0, 0, pitm) +
                           fullBox("iloc", 1, 0, iloc) + fullBox("iinf", 0, 0, iinfBody) + iref + iprp +
                           (grid ? box("idat", gridData) : QByteArray()));
    };
    const qsizetype metaSize = metaWith(0).size();
    return ftyp + metaWith(quint64(ftyp.size() + metaSize + 8)) + box("mdat", tile.data);
}

bool saysTooLarge(const Result<DecodedPicture>& decoded) {
    return !decoded && decoded.error().kind == ErrorKind::NotRecognised &&
           decoded.error().message.contains(QStringLiteral("图片太大"));
}

// Qt's own bound raised far above the program's, so that a refusal seen is the decoders' own.
class PictureBounds : public testing::Test {
protected:
    void SetUp() override {
        saved_ = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(4096);
    }
    void TearDown() override { QImageReader::setAllocationLimit(saved_); }

private:
    int saved_ = 0;
};

const auto kThumbnail = [](QSize) { return QSize(97, 73); };

} // namespace

TEST_F(PictureBounds, HeadersPromisingTooMuchAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"RLE8 BMP 16000²", rle8Bmp(16000, 16000)},
        {"1-bit PNG 50000²", pngClaiming(50000, 50000, 1, false)},
        {"16-bit RGB PNG 9000 × 8000: 576 MB, though 4 bytes a pixel would pass",
         pngClaiming(9000, 8000, 16, true)},
        {"RGBA TIFF 16000²", rgbaTiff(16000, 16000)},
        {"lossless WebP 16383²", losslessWebp(16383, 16383)},
        {"progressive JPEG 16000²", jpegClaiming(16000, 16000, true)},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bytes.size(), 2048);
        const Result<QSize> claimed = readPictureSize(c.bytes);
        ASSERT_TRUE(claimed.ok()) << "the header itself must read";
        EXPECT_TRUE(saysTooLarge(decodePicture(c.bytes, kThumbnail)));
        EXPECT_TRUE(saysTooLarge(decodePicture(c.bytes)));
        const QString path = folder.filePath(QStringLiteral("p"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_TRUE(saysTooLarge(decodePicture(path, kThumbnail)));
    }
}

TEST_F(PictureBounds, ALargeBaselineJpegIsDecodedAtTheSizeShown) {
    // libjpeg leaves out the detail while decoding: a thumbnail of 16000² costs an eighth a side.
    const QByteArray jpeg = jpegClaiming(16000, 12000, false);
    const Result<DecodedPicture> decoded = decodePicture(jpeg, [](QSize) { return QSize(160, 120); });
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    EXPECT_EQ(decoded->fullSize, QSize(16000, 12000));
    EXPECT_EQ(decoded->image.size(), QSize(160, 120));
    // Whole, it would be 768 MB: more than a photo may take.
    EXPECT_TRUE(saysTooLarge(decodePicture(jpeg)));
}

TEST_F(PictureBounds, ACameraPreviewClaimingTooMuchIsNotDecoded) {
    // The preview's shape is the photo's, so only its claimed size speaks against it.
    const QByteArray photo = encodePicture(quarters(160, 160));
    struct Case {
        QByteArray preview;
        bool used;
    };
    const Case cases[] = {
        {encodePicture(quarters(120, 120)), true},
        {jpegClaiming(16000, 16000, true), false},
        {jpegClaiming(8000, 8000, false), false},
    };
    for (const Case& c : cases) {
        const auto found = exifPreview(withExifPreview(photo, c.preview), QSize(90, 90));
        EXPECT_EQ(found.has_value(), c.used);
    }
}

TEST(PictureBoundsHeif, GridsAreCostedFromTheirIndex) {
    struct Case {
        const char* what;
        HeifCodec codec;
        int tileSide;
        int columns;
        int rows;
        bool refused;
    };
    const Case cases[] = {
        {"heic 31 × 31 tiles of 512²", HeifCodec::Hevc, 512, 31, 31, true},
        {"avif 31 × 31 tiles of 512²", HeifCodec::Av1, 512, 31, 31, true},
        {"heic 48 × 48 tiles of 64²: small, but too many tiles", HeifCodec::Hevc, 64, 48, 48, true},
        {"heic 4 × 3 tiles of 64²", HeifCodec::Hevc, 64, 4, 3, false},
        {"avif 3 × 2 tiles of 256²", HeifCodec::Av1, 256, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray single = encodeHeif(quarters(c.tileSide, c.tileSide), c.codec);
        const CodedTile tile = codedTileOf(single, c.codec);
        ASSERT_FALSE(tile.data.isEmpty());
        const QByteArray file = heifGrid(tile, c.codec, QSize(c.tileSide, c.tileSide), c.columns, c.rows);
        ASSERT_LT(file.size(), 64 * 1024);
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(heifGridTiles(buffer), c.columns * c.rows);
        const QSize whole(c.columns * c.tileSide, c.rows * c.tileSide);
        const Result<QSize> size = readPictureSize(file);
        ASSERT_TRUE(size.ok()) << size.error().message.toStdString();
        EXPECT_EQ(size.value(), whole);
        const Result<DecodedPicture> decoded = decodePicture(file, [](QSize full) { return full / 4; });
        if (c.refused) {
            EXPECT_TRUE(saysTooLarge(decoded));
            continue;
        }
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_EQ(decoded->fullSize, whole);
        EXPECT_EQ(decoded->image.size(), whole / 4);
    }
}

TEST(PictureBoundsHeif, APictureIsNeverBlownUpToTheSizeItsIndexClaims) {
    const QByteArray single = encodeHeif(quarters(256, 256), HeifCodec::Hevc);
    const CodedTile tile = codedTileOf(single, HeifCodec::Hevc);
    ASSERT_FALSE(tile.data.isEmpty());
    struct Case {
        QSize claimed;
        bool refused;
    };
    for (const Case& c : {Case{QSize(16000, 16000), true}, Case{QSize(2048, 2048), false}}) {
        SCOPED_TRACE(c.claimed.width());
        const QByteArray file = heifGrid(tile, HeifCodec::Hevc, QSize(256, 256), 0, 0, c.claimed);
        const Result<DecodedPicture> decoded = decodePicture(file, [](QSize full) { return full; });
        if (c.refused) {
            EXPECT_TRUE(saysTooLarge(decoded));
            continue;
        }
        // libheif may refuse the mismatch itself; a picture it gives is the one coded.
        if (!decoded)
            continue;
        EXPECT_EQ(decoded->image.size(), QSize(256, 256));
        EXPECT_EQ(decoded->fullSize, QSize(256, 256));
    }
}

TEST(DecodeMemory, SharesNeverHoldMoreThanThePoolTogether) {
    struct Case {
        qint64 total;
        std::vector<qint64> asks;
    };
    const Case cases[] = {
        {100, {60, 60, 60, 60}},         // one at a time
        {100, {30, 30, 30, 30, 30, 30}}, // three at a time
        {100, {250, 10}},                // more than all: waits for the whole pool
    };
    for (const Case& c : cases) {
        DecodeMemory pool(c.total);
        std::atomic<int> done = 0;
        std::vector<std::thread> threads;
        for (const qint64 ask : c.asks)
            threads.emplace_back([&pool, &done, ask] {
                const DecodeMemory::Share share = pool.take(ask);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++done;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(done, int(c.asks.size()));
        EXPECT_LE(pool.mostInUse(), c.total);
        EXPECT_EQ(pool.inUse(), 0);
    }
    DecodeMemory pool(100);
    {
        DecodeMemory::Share first = pool.take(40);
        DecodeMemory::Share moved = std::move(first);
        EXPECT_EQ(pool.inUse(), 40);
        moved = pool.take(50); // the old share goes back as the new one is held
        EXPECT_EQ(pool.inUse(), 50);
    }
    EXPECT_EQ(pool.inUse(), 0);
}

// The bytes of a JPEG's header, told from a head of it: each answer that asks for more
// leads to the frame, across an EXIF block holding a camera preview; other formats get nothing.
TEST(JpegHead, TheHeaderBytesAreFoundStepByStep) {
    QImage noise(160, 120, QImage::Format_RGB32); // within the 64 KB an EXIF block can hold
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    const QByteArray photo = withExifPreview(encodePicture(quarters(1600, 1200)), encodePicture(noise));
    ASSERT_TRUE(readPictureSize(photo).ok());
    ASSERT_TRUE(jpegHeaderBytes(photo).has_value());
    ASSERT_GT(*jpegHeaderBytes(photo), 8192); // more than a first read takes

    qint64 head = 64;
    int steps = 0;
    for (std::optional<qint64> needed; (needed = jpegHeaderBytes(photo.first(head))) && *needed > head;
         ++steps) {
        ASSERT_LT(steps, 20);
        ASSERT_LE(*needed, photo.size());
        head = *needed;
    }
    EXPECT_GE(steps, 1);
    EXPECT_LT(head, photo.size() / 2); // not the picture's data
    const auto size = readPictureSize(photo.first(head));
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value(), QSize(1600, 1200));

    EXPECT_FALSE(jpegHeaderBytes(encodePicture(quarters(40, 30), "png")));
    EXPECT_FALSE(jpegHeaderBytes(QByteArray("\xFF\xD8\x00\x00", 4)));
}
