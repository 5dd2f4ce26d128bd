/*
 * Counts the tiles of a HEIF primary image by reading the file's boxes directly. heifGridTiles
 * walks the top-level boxes from the device start, skipping each one by its size, until it finds
 * "meta", which it reads whole. tilesIn then walks meta's children for the primary item id (pitm)
 * and the reference box (iref), and sums the reference counts of each "dimg" reference made from
 * the primary item. Every failure to read yields 0.
 */
#include "HeifIndex.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <optional>

namespace lyalbum::imaging {

namespace {

// An index larger than this is no photo's (libheif itself refuses far smaller ones).
constexpr qint64 kMostMetaBytes = qint64(16) << 20;

quint64 bigEndian(QByteArrayView bytes, qsizetype at, int count) {
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

struct Box {
    QByteArrayView type;
    QByteArrayView body;
};

// The box at the start of bytes, or nothing when its header does not fit.
std::optional<Box> boxAt(QByteArrayView bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    quint64 size = bigEndian(bytes, 0, 4);
    qsizetype header = 8;
    // A size of 1 means a 64-bit size follows the type, making the header 16 bytes; a size of 0
    // means the box runs to the end of bytes.
    if (size == 1) {
        if (bytes.size() < 16)
            return std::nullopt;
        size = bigEndian(bytes, 8, 8);
        header = 16;
    } else if (size == 0) {
        size = quint64(bytes.size());
    }
    if (size < quint64(header) || size > quint64(bytes.size()))
        return std::nullopt;
    return Box{bytes.sliced(4, 4), bytes.sliced(header, qsizetype(size) - header)};
}

int tilesIn(QByteArrayView meta) {
    if (meta.size() < 4)
        return 0;
    std::optional<quint64> primary;
    QByteArrayView references;
    int referencesVersion = 0;
    // meta and iref begin with four bytes of version and flags before their child boxes; length
    // spans the child's header and body, so rest moves on to the next box.
    for (QByteArrayView rest = meta.sliced(4); auto box = boxAt(rest);) {
        const qsizetype length = box->body.data() + box->body.size() - rest.data();
        if (box->type == QByteArrayView("pitm") && box->body.size() >= 6)
            primary = box->body[0] == 0 ? bigEndian(box->body, 4, 2) : bigEndian(box->body, 4, 4);
        if (box->type == QByteArrayView("iref") && box->body.size() >= 4) {
            referencesVersion = box->body[0];
            references = box->body.sliced(4);
        }
        rest = rest.sliced(length);
    }
    if (!primary)
        return 0;
    const int idBytes = referencesVersion == 0 ? 2 : 4;
    qint64 tiles = 0;
    for (QByteArrayView rest = references; auto box = boxAt(rest);) {
        const qsizetype length = box->body.data() + box->body.size() - rest.data();
        // Each dimg names its source item, then a 16-bit count of the items it references; a grid
        // naming one tile 48 times adds 48.
        if (box->type == QByteArrayView("dimg") && box->body.size() >= idBytes + 2 &&
            bigEndian(box->body, 0, idBytes) == *primary)
            tiles += qint64(bigEndian(box->body, idBytes, 2));
        rest = rest.sliced(length);
    }
    // The cap keeps the sum of many counts within int.
    return int(std::min<qint64>(tiles, 1 << 30));
}

} // namespace

int heifGridTiles(QIODevice& device) {
    if (!device.seek(0))
        return 0;
    for (int boxes = 0; boxes < 64; ++boxes) {
        const QByteArray header = device.peek(16);
        if (header.size() < 8)
            return 0;
        quint64 size = bigEndian(header, 0, 4);
        if (size == 1 && header.size() == 16)
            size = bigEndian(header, 8, 8);
        if (size < 8)
            return 0; // a box to the file's end or a broken size: no index follows
        if (QByteArrayView(header).sliced(4, 4) == QByteArrayView("meta")) {
            if (qint64(size) > kMostMetaBytes)
                return 0;
            const QByteArray meta = device.read(qint64(size));
            const auto box = boxAt(meta);
            return box ? tilesIn(box->body) : 0;
        }
        if (!device.seek(device.pos() + qint64(size)))
            return 0;
    }
    return 0;
}

} // namespace lyalbum::imaging
