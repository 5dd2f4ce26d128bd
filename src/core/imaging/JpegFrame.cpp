/*
 * Reads a JPEG's marker segments up to the first scan without decoding any pixel.
 * jpegCoefficientBytes walks the segments on a device and keeps the last frame header it meets,
 * parsed by frameFrom. At the first scan it decides whether the decoder will buffer whole-picture
 * coefficients, and coefficientBytes sizes that buffer from the frame's dimensions and sampling
 * factors. jpegHeaderBytes walks the same markers over an in-memory prefix and reports where the
 * first scan's header ends.
 */
#include "JpegFrame.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace lyalbum::imaging {

namespace {

// Only the sampling factors are kept, because they decide how many 8 × 8 blocks a component adds
// to each MCU.
struct Component {
    int across = 1; // horizontal sampling factor
    int down = 1;   // vertical sampling factor
};

// Filled from a start-of-frame payload (the bytes after the length): precision, height, width,
// component count, then three bytes per component.
struct Frame {
    int width = 0;
    int height = 0;
    bool progressive = false;
    std::vector<Component> components;
};

bool isFrameMarker(quint8 marker) {
    // SOF0–SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Frame> frameFrom(const QByteArray& segment, quint8 marker) {
    if (segment.size() < 6)
        return std::nullopt;
    const auto byte = [&](qsizetype i) { return int(quint8(segment[i])); };
    Frame frame;
    frame.height = byte(1) << 8 | byte(2);
    frame.width = byte(3) << 8 | byte(4);
    const int count = byte(5);
    // A zero count is refused, and so is a payload shorter than its component list, so the loop
    // never reads past the segment; with count 3 the payload needs 15 bytes.
    if (count < 1 || segment.size() < 6 + 3 * count)
        return std::nullopt;
    for (int c = 0; c < count; ++c) {
        const int sampling = byte(6 + 3 * c + 1);
        // The high nibble is horizontal and the low nibble vertical, so 0x22 gives 2 × 2; a factor
        // written as 0 is taken as 1.
        frame.components.push_back({std::max(1, sampling >> 4), std::max(1, sampling & 15)});
    }
    // SOF2, SOF6, SOF10 and SOF14 are progressive.
    frame.progressive = (marker & 3) == 2;
    return frame;
}

// For example, a 4000 × 3000 frame with Y at 2 × 2 and two chroma at 1 × 1 has 16 × 16 MCUs, 250 ×
// 188 of them, and 188000 + 94000 = 282000 blocks, which is 36096000 bytes.
qint64 coefficientBytes(const Frame& frame) {
    int mostAcross = 1;
    int mostDown = 1;
    for (const Component& c : frame.components) {
        mostAcross = std::max(mostAcross, c.across);
        mostDown = std::max(mostDown, c.down);
    }
    // Each component's 8 × 8 blocks, padded to whole MCUs; 64 coefficients of two bytes a block.
    const qint64 mcusAcross = (qint64(frame.width) + 8 * mostAcross - 1) / (8 * mostAcross);
    const qint64 mcusDown = (qint64(frame.height) + 8 * mostDown - 1) / (8 * mostDown);
    qint64 blocks = 0;
    for (const Component& c : frame.components)
        blocks += mcusAcross * c.across * mcusDown * c.down;
    return blocks * 128;
}

} // namespace

// Consumes the device up to the scan's first payload byte, so a caller that decodes afterwards
// must seek back, as decodeCost does.
std::optional<qint64> jpegCoefficientBytes(QIODevice& device) {
    if (device.read(2) != QByteArray("\xFF\xD8", 2))
        return std::nullopt;
    std::optional<Frame> frame;
    // Segments up to the first scan; a marker may be padded with any number of 0xFF bytes.
    for (int segments = 0; segments < 1000; ++segments) {
        char c = 0;
        if (!device.getChar(&c) || quint8(c) != 0xFF)
            return std::nullopt;
        // Fill bytes are skipped until the marker code itself, so FF FF FF C0 yields C0.
        while (quint8(c) == 0xFF) {
            if (!device.getChar(&c))
                return std::nullopt;
        }
        const quint8 marker = quint8(c);
        // An end of image before any scan leaves nothing to size.
        if (marker == 0xD9)
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length follows
        const QByteArray length = device.read(2);
        if (length.size() != 2)
            return std::nullopt;
        // The stored length counts its own two bytes, so 17 means 15 payload bytes; a stored 0 or
        // 1 goes negative and stops the walk.
        const int size = (int(quint8(length[0])) << 8 | int(quint8(length[1]))) - 2;
        if (size < 0)
            return std::nullopt;
        if (isFrameMarker(marker)) {
            // A later frame header replaces an earlier one; a short read gives a payload that
            // frameFrom rejects.
            frame = frameFrom(device.read(size), marker);
            if (!frame)
                return std::nullopt;
            continue;
        }
        if (marker == 0xDA) {
            if (!frame)
                return std::nullopt;
            // The scan's first payload byte is its component count.
            const QByteArray scan = device.read(1);
            // A first scan of fewer components than the frame: the rest come in later scans.
            const bool partial = scan.size() == 1 && int(quint8(scan[0])) < int(frame->components.size());
            // A baseline frame whose first scan covers every component is decoded line by line and
            // needs 0; a failed one-byte read counts as not partial.
            return frame->progressive || partial ? coefficientBytes(*frame) : 0;
        }
        // A short skip means the data ends inside a segment.
        if (device.skip(size) != size)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<qint64> jpegHeaderBytes(QByteArrayView head) {
    if (!head.startsWith(QByteArrayView("\xFF\xD8", 2)))
        return std::nullopt;
    const auto byteAt = [&head](qint64 at) { return quint8(head[at]); };
    qint64 at = 2;
    for (int segments = 0; segments < 1000; ++segments) {
        // A marker, padded with any number of 0xFF bytes, and its length.
        if (at >= head.size())
            return at + 4;
        if (byteAt(at) != 0xFF)
            return std::nullopt;
        while (at < head.size() && byteAt(at) == 0xFF)
            ++at;
        // The marker code and both length bytes must be in head; otherwise the caller is told to
        // read through them.
        if (at + 3 > head.size())
            return at + 3;
        const quint8 marker = byteAt(at);
        if (marker == 0xD9)
            return std::nullopt;
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // at points at the length, which counts itself, so adding it lands on the next marker. For
        // example, FF D8 FF E0 00 10 … FF DB 00 43 … FF DA 00 0C moves at from 2 to 20, then 89,
        // then 103.
        const qint64 length = qint64(byteAt(at)) << 8 | byteAt(at + 1);
        if (length < 2)
            return std::nullopt;
        at += length;
        // The result can exceed head's size when the scan header runs past it.
        if (marker == 0xDA)
            return at;
    }
    return std::nullopt;
}

} // namespace lyalbum::imaging
