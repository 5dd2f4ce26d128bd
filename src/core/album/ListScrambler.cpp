#include "ListScrambler.h"

#include "GbkText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace lyalbum::album {
namespace {

constexpr double kKeyFactor = 0.0625;

struct ClassShift {
    int sign;
    int addend;
};
// Indexed by position class 0..5. With the key "LYXC" (K = 20) every class shifts a code up by
// 20 to 30, so the marker, digits and blanks of the first lines stay printable ASCII (33..126)
// and can never become a GBK lead byte, a CR or an LF.
constexpr std::array<ClassShift, 6> kPositionTable{{
    {+1, +5}, // class 0 (every sixth character)
    {+1, +3}, // class 1
    {+1, -2}, // class 2
    {+1, +7}, // class 3
    {+1, 0},  // class 4
    {+1, -4}, // class 5
}};

constexpr int kMask = 0x5A;

int shiftOf(int positionClass, int key) {
    const ClassShift& entry = kPositionTable[static_cast<size_t>(positionClass)];
    return entry.sign * key + entry.addend + positionClass;
}

QByteArray shiftAll(QByteArrayView text, QByteArrayView key, int direction) {
    const int k = keyNumber(key);
    QByteArray result;
    result.reserve(text.size());
    int positionClass = 0;
    for (int code : gbkCodes(text)) {
        positionClass = (positionClass + 1) % 6;
        if (auto bytes = bytesOfCode(code + direction * shiftOf(positionClass, k)))
            result += *bytes;
    }
    return result;
}

} // namespace

int keyNumber(QByteArrayView key) {
    int sum = 0;
    for (int code : gbkCodes(key))
        sum += code;
    return static_cast<int>(std::floor(sum * kKeyFactor));
}

QByteArray scramble(QByteArrayView text, QByteArrayView key) {
    return shiftAll(text, key, +1);
}

QByteArray unscramble(QByteArrayView text, QByteArrayView key) {
    return shiftAll(text, key, -1);
}

QByteArray encodeNumberList(QByteArrayView text) {
    QByteArray result;
    result.reserve(text.size() * 5);
    bool first = true;
    for (int code : gbkCodes(text)) {
        // Xor on the 16-bit two's-complement form, so a double-byte code stays negative.
        const auto masked = static_cast<qint16>(static_cast<qint16>(code) ^ kMask);
        if (!first)
            result += ',';
        result += QByteArray::number(masked);
        first = false;
    }
    return result;
}

bool decodeNumberListInto(QByteArrayView text, QByteArray& out) {
    // A piece gives at most two bytes and takes at least two characters with its comma (a one
    // character piece gives one byte), so the text's size is room enough.
    out.resize(text.size());
    char* written = out.data();
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    while (cursor != end) {
        const char* pieceEnd = std::find(cursor, end, ',');
        long long value = 0;
        if (cursor == pieceEnd || *cursor == '+')
            return false;
        const auto [parsedTo, error] = std::from_chars(cursor, pieceEnd, value);
        if (error != std::errc() || parsedTo != pieceEnd)
            return false;
        // A number outside 16 bits has no character and is dropped, as bytesOfCode does.
        if (value >= -32768 && value <= 65535) {
            const auto code = static_cast<int>(value ^ kMask);
            if (code >= 0 && code <= 255) {
                *written++ = static_cast<char>(code);
            } else {
                const int pair = code < 0 ? code + 65536 : code;
                *written++ = static_cast<char>(pair >> 8);
                *written++ = static_cast<char>(pair & 0xFF);
            }
        }
        if (pieceEnd == end)
            break;
        cursor = pieceEnd + 1;
        if (cursor == end)
            return false; // a trailing comma leaves an empty last piece
    }
    out.resize(written - out.data());
    return true;
}

std::optional<QByteArray> decodeNumberList(QByteArrayView text) {
    QByteArray result;
    if (text.isEmpty())
        return result;
    if (!decodeNumberListInto(text, result))
        return std::nullopt;
    return result;
}

} // namespace lyalbum::album
