#include "TagNesting.h"

#include <QByteArrayView>

#include <array>
#include <vector>

namespace lyalbum::player {

namespace {

// The most of an ID3v2 tag or chunk looked at; a tag is rarely more than a few megabytes.
constexpr qint64 kMostTagBytes = 64LL << 20;

quint32 bigEndian(QByteArrayView b, qsizetype at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
           (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

quint32 syncsafe(QByteArrayView b, qsizetype at) {
    return (quint32(quint8(b[at]) & 0x7F) << 21) | (quint32(quint8(b[at + 1]) & 0x7F) << 14) |
           (quint32(quint8(b[at + 2]) & 0x7F) << 7) | quint32(quint8(b[at + 3]) & 0x7F);
}

quint32 littleEndian(QByteArrayView b, qsizetype at) {
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16) |
           (quint32(quint8(b[at + 3])) << 24);
}

// An unsynchronised stretch as it was before: every 0xFF 0x00 back to 0xFF.
QByteArray resynchronised(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        if (quint8(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0')
            ++i;
    }
    return out;
}

// Past a null-terminated string at `at`; the end when there is no terminator.
qsizetype pastString(QByteArrayView b, qsizetype at) {
    const qsizetype nul = b.sliced(std::min(at, b.size())).indexOf('\0');
    return nul < 0 ? b.size() : at + nul + 1;
}

// Whether the frames of an ID3v2 tag (version 3 or 4) nest chapter frames deeper than the most.
bool id3FramesTooDeep(QByteArrayView frames, int version, int depth) {
    for (qsizetype at = 0; at + 10 <= frames.size();) {
        const QByteArrayView id = frames.sliced(at, 4);
        if (id[0] == '\0')
            break; // padding
        const qint64 size = version == 4 ? syncsafe(frames, at + 4) : bigEndian(frames, at + 4);
        const quint8 format = quint8(frames[at + 9]);
        const qsizetype start = at + 10;
        if (size > frames.size() - start)
            break; // TagLib stops at a frame that does not fit as well
        at = start + size;
        const bool chapter = id == "CHAP";
        if (!chapter && id != "CTOC")
            continue;
        if (depth + 1 > kMostId3Nesting)
            return true;
        // What TagLib would unpack first; a packed or hidden chapter frame is refused outright.
        const bool compressed = version == 4 ? (format & 0x08) : (format & 0x80);
        const bool encrypted = version == 4 ? (format & 0x04) : (format & 0x40);
        if (compressed || encrypted)
            return true;
        qsizetype skip = 0;
        if (version == 4) {
            skip += (format & 0x40) ? 1 : 0; // group
            skip += (format & 0x01) ? 4 : 0; // data length
        } else {
            skip += (format & 0x20) ? 1 : 0; // group
        }
        QByteArray data = frames.sliced(start, size).sliced(std::min<qsizetype>(skip, size)).toByteArray();
        if (version == 4 && (format & 0x02))
            data = resynchronised(data);
        qsizetype inner = pastString(data, 0); // the element's id
        if (chapter) {
            inner += 16; // start and end times and offsets
        } else {
            inner += 1; // flags
            if (inner >= data.size())
                continue;
            const int entries = quint8(data[inner]);
            ++inner;
            for (int e = 0; e < entries && inner < data.size(); ++e)
                inner = pastString(data, inner);
        }
        if (inner < data.size() && id3FramesTooDeep(QByteArrayView(data).sliced(inner), version, depth + 1))
            return true;
    }
    return false;
}

// An ID3v2 tag, from its header on.
bool id3TagTooDeep(const ReadAt& read, qint64 offset, qint64 room) {
    const QByteArray header = read(offset, 10);
    if (header.size() < 10 || !header.startsWith("ID3"))
        return false;
    const int version = quint8(header[3]);
    if (version != 3 && version != 4)
        return false; // version 2 has no chapters
    const quint8 flags = quint8(header[5]);
    const qint64 size = std::min<qint64>({syncsafe(header, 6), room - 10, kMostTagBytes});
    if (size <= 0)
        return false;
    if (version == 3 && (flags & 0x80)) { // unsynchronised whole: its frames read once undone
        const QByteArray body = resynchronised(read(offset + 10, size));
        qsizetype at = 0;
        if ((flags & 0x40) && body.size() >= 4) // an extended header
            at = bigEndian(body, 0) + 4;
        return at < body.size() && id3FramesTooDeep(QByteArrayView(body).sliced(at), version, 0);
    }
    // Frame by frame from their headers: only chapter frames are read whole, not a cover of
    // megabytes that TagLib reads anyway.
    const qint64 end = offset + 10 + size;
    qint64 at = offset + 10;
    if (flags & 0x40) { // an extended header
        const QByteArray extended = read(at, 4);
        if (extended.size() < 4)
            return false;
        at += version == 4 ? syncsafe(extended, 0) : bigEndian(extended, 0) + 4;
    }
    while (at + 10 <= end) {
        const QByteArray frameHeader = read(at, 10);
        if (frameHeader.size() < 10 || frameHeader[0] == '\0')
            break; // the end, or padding
        const qint64 frameSize = version == 4 ? syncsafe(frameHeader, 4) : bigEndian(frameHeader, 4);
        if (frameSize > end - at - 10)
            break; // TagLib stops at a frame that does not fit as well
        const QByteArrayView id = QByteArrayView(frameHeader).first(4);
        if (id == "CHAP" || id == "CTOC") {
            QByteArray frame = frameHeader;
            frame += read(at + 10, frameSize);
            if (id3FramesTooDeep(frame, version, 0))
                return true;
        }
        at += 10 + frameSize;
    }
    return false;
}

// A WAV's id3 chunk.
bool wavTooDeep(const ReadAt& read, qint64 length) {
    qint64 at = 12;
    for (int chunks = 0; chunks < 100000 && at + 8 <= length; ++chunks) {
        const QByteArray header = read(at, 8);
        if (header.size() < 8)
            break;
        const qint64 size = littleEndian(header, 4);
        const QByteArrayView id = QByteArrayView(header).first(4);
        if ((id == "id3 " || id == "ID3 ") && id3TagTooDeep(read, at + 8, std::min(size, length - at - 8)))
            return true;
        at += 8 + size + (size & 1);
    }
    return false;
}

bool isMp4Container(QByteArrayView type) {
    static constexpr std::array<const char*, 11> kContainers = {
        "moov", "udta", "mdia", "meta", "ilst", "stbl", "minf", "moof", "traf", "trak", "stsd"};
    for (const char* container : kContainers) {
        if (type == container)
            return true;
    }
    return false;
}

bool mp4TooDeep(const ReadAt& read, qint64 length) {
    struct Span {
        qint64 at;
        qint64 end;
        int depth;
    };
    std::vector<Span> open{{0, length, 0}};
    while (!open.empty()) {
        Span& span = open.back();
        if (span.at + 8 > span.end) {
            open.pop_back();
            continue;
        }
        const QByteArray header = read(span.at, 16);
        if (header.size() < 8)
            return false;
        qint64 size = bigEndian(header, 0);
        qint64 headerSize = 8;
        if (size == 1 && header.size() >= 16) {
            size = (qint64(bigEndian(header, 8)) << 32) | bigEndian(header, 12);
            headerSize = 16;
        } else if (size == 0) {
            size = span.end - span.at;
        }
        if (size < headerSize || size > span.end - span.at) {
            open.pop_back(); // TagLib stops at a box that does not fit
            continue;
        }
        const QByteArrayView type = QByteArrayView(header).sliced(4, 4);
        const qint64 boxStart = span.at;
        const int depth = span.depth;
        span.at += size;
        if (!isMp4Container(type))
            continue;
        if (depth + 1 > kMostMp4Nesting)
            return true;
        const qint64 skip = type == "meta" ? 4 : type == "stsd" ? 8 : 0;
        open.push_back({boxStart + headerSize + skip, boxStart + size, depth + 1});
    }
    return false;
}

} // namespace

bool tagsNestTooDeeply(const ReadAt& read, qint64 length, bool mp4) {
    if (length < 10)
        return false;
    const QByteArray head = read(0, 12);
    if (head.startsWith("ID3"))
        return id3TagTooDeep(read, 0, length);
    if (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WAVE")
        return wavTooDeep(read, length);
    return mp4 && mp4TooDeep(read, length);
}

} // namespace lyalbum::player
