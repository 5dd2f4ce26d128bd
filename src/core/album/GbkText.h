#pragma once
// Text in the album list record is GBK. The scrambler and the number lists work on GBK
// character codes: a single byte gives its value 0..255, a double-byte character gives
// lead × 256 + trail − 65536 (a negative number).

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lyalbum::album {

// GBK bytes of text, or nothing when some character has no GBK form.
std::optional<QByteArray> toGbk(QStringView text);
// Text of GBK bytes; sequences that are not GBK become U+FFFD, so a damaged name still shows.
QString fromGbk(QByteArrayView bytes);

// Decodes many GBK texts with converters opened once: opening one costs more than converting a
// name, and a list record can hold millions of them.
class GbkDecoder {
public:
    GbkDecoder();
    ~GbkDecoder();
    GbkDecoder(const GbkDecoder&) = delete;
    GbkDecoder& operator=(const GbkDecoder&) = delete;

    // fromGbk(bytes).toUtf8(), into storage kept between calls: valid until the next call.
    QByteArrayView toUtf8(QByteArrayView bytes);

private:
    struct Converters;
    std::unique_ptr<Converters> converters_;
    QByteArray utf8_;
};

// The character codes of GBK bytes, one per character. A lead byte (0x81..0xFE) takes the
// next byte with it; 0x80 (the euro sign) and 0xFF stand alone; a lead byte at the very end
// stands alone too.
std::vector<int> gbkCodes(QByteArrayView bytes);
// The bytes of one code: 0..255 one byte; −32768..−1 the double byte code + 65536;
// 256..65535 the double byte of that value. Outside that range: no character.
std::optional<QByteArray> bytesOfCode(int code);

} // namespace lyalbum::album
