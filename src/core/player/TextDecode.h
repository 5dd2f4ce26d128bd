#pragma once
// Strict decoding of the legacy texts the player reads: tag fields and playlists written by the
// older program are GBK, newer ones UTF-8. "Strict" means a byte sequence that is not valid in
// the code page gives nothing, so the caller can try the next one instead of showing nonsense.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace lyalbum::player {

std::optional<QString> decodeUtf8(QByteArrayView bytes);
std::optional<QString> decodeGbk(QByteArrayView bytes);
std::optional<QString> decodeGb18030(QByteArrayView bytes);

} // namespace lyalbum::player
