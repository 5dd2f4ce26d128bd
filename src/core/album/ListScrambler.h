#pragma once
// The two reversible transformations of the album list record: the keyed per-character shift
// for its first lines, and the masked number list for its member lines. Both work on GBK codes
// (GbkText.h); the constants are written down in docs/album-format.md and must never change,
// or albums already made can no longer be read.

#include <QByteArray>

#include <optional>

namespace lyalbum::album {

// The key text every caller passes to the scrambler.
inline constexpr char kListKey[] = "LYXC";

// Shifts each character by the key number and its position class (1, 2, 3, 4, 5, 0, 1, ...).
// A shifted code without a character is dropped.
QByteArray scramble(QByteArrayView text, QByteArrayView key);
QByteArray unscramble(QByteArrayView text, QByteArrayView key);

// The key number: the sum of the key's codes times the key factor, rounded down.
int keyNumber(QByteArrayView key);

// Each character's code xor the mask, as signed decimal numbers joined by ",".
QByteArray encodeNumberList(QByteArrayView text);
// The inverse; nothing when a piece is not a decimal whole number.
std::optional<QByteArray> decodeNumberList(QByteArrayView text);
// The same into out, whose storage is kept for the next call: false where decodeNumberList gives
// nothing (out then holds no meaning).
bool decodeNumberListInto(QByteArrayView text, QByteArray& out);

} // namespace lyalbum::album
