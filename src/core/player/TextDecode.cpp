#include "TextDecode.h"

#include <QStringDecoder>

#include <iconv.h>

namespace lyalbum::player {
namespace {

std::optional<QString> viaIconv(const char* from, QByteArrayView input) {
    if (input.isEmpty())
        return QString();
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Every GBK/GB18030 character takes at most 4 UTF-8 bytes.
    QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(output);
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
