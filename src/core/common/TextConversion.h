#pragma once
// Converting text between character sets with iconv (glibc's, or libiconv on Windows).

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace lyalbum {

// input in the character set from, converted to the set to; nothing when iconv does not know
// either set or input does not convert whole.
std::optional<QByteArray> convertText(const char* to, const char* from, QByteArrayView input);

} // namespace lyalbum
