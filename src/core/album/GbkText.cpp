#include "GbkText.h"

#include "core/common/TextConversion.h"

namespace lyalbum::album {
namespace {

// One conversion through iconv; nothing when the input cannot be converted.
std::optional<QByteArray> convert(const char* to, const char* from, QByteArrayView input) {
    return convertText(to, from, input);
}

bool isLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

} // namespace

std::optional<QByteArray> toGbk(QStringView text) {
    if (text.isEmpty())
        return QByteArray();
    return convert("GBK", "UTF-8", text.toUtf8());
}

QString fromGbk(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    // GBK is what the writer uses (it stores the euro sign as the single byte 0x80, which GB18030
    // rejects); GB18030 reads every other GBK character the same way and knows a few more.
    if (auto utf8 = convert("UTF-8", "GBK", bytes))
        return QString::fromUtf8(*utf8);
    if (auto utf8 = convert("UTF-8", "GB18030", bytes))
        return QString::fromUtf8(*utf8);
    // Damaged text: convert character by character so the good part survives.
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const qsizetype width = (isLeadByte(byte) && i + 1 < bytes.size()) ? 2 : 1;
        if (auto one = convert("UTF-8", "GBK", bytes.sliced(i, width)))
            text += QString::fromUtf8(*one);
        else if (auto other = convert("UTF-8", "GB18030", bytes.sliced(i, width)))
            text += QString::fromUtf8(*other);
        else
            text += QChar::ReplacementCharacter;
        i += width;
    }
    return text;
}

std::vector<int> gbkCodes(QByteArrayView bytes) {
    std::vector<int> codes;
    codes.reserve(static_cast<size_t>(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (isLeadByte(byte) && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            codes.push_back(byte * 256 + trail - 65536);
            ++i;
        } else {
            codes.push_back(byte);
        }
    }
    return codes;
}

std::optional<QByteArray> bytesOfCode(int code) {
    if (code < -32768 || code > 65535)
        return std::nullopt;
    if (code >= 0 && code <= 255)
        return QByteArray(1, static_cast<char>(code));
    const int value = code < 0 ? code + 65536 : code;
    QByteArray pair(2, Qt::Uninitialized);
    pair[0] = static_cast<char>(value >> 8);
    pair[1] = static_cast<char>(value & 0xFF);
    return pair;
}

} // namespace lyalbum::album
