/*
 * Decodes bytes strictly: UTF-8 through Qt's stateless decoder, which flags any invalid sequence,
 * and GBK or GB18030 through convertText, whose UTF-8 result Qt then reads; any failure gives
 * nullopt.
 */
#include "TextDecode.h"

#include "core/common/TextConversion.h"

#include <QStringDecoder>

namespace lyalbum::player {
namespace {

std::optional<QString> viaIconv(const char* from, QByteArrayView input) {
    // Empty input gives an empty string without calling convertText.
    if (input.isEmpty())
        return QString();
    const auto utf8 = convertText("UTF-8", from, input);
    return utf8 ? std::optional<QString>(QString::fromUtf8(*utf8)) : std::nullopt;
}

} // namespace

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeGbk(QByteArrayView bytes) {
    return viaIconv("GBK", bytes);
}

std::optional<QString> decodeGb18030(QByteArrayView bytes) {
    return viaIconv("GB18030", bytes);
}

} // namespace lyalbum::player
