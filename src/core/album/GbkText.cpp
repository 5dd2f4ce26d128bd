#include "GbkText.h"

#include "core/common/TextConversion.h"

#include <iconv.h>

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

// One iconv converter to UTF-8, opened when first needed.
class ToUtf8 {
public:
    explicit ToUtf8(const char* from) : from_(from) {}
    ~ToUtf8() {
        if (opened())
            iconv_close(cd_);
    }
    ToUtf8(const ToUtf8&) = delete;
    ToUtf8& operator=(const ToUtf8&) = delete;

    // Converts input whole into out (sized for it), as convertText does; false when it cannot.
    bool convert(QByteArrayView input, QByteArray& out) {
        if (!tried_) {
            tried_ = true;
            cd_ = iconv_open("UTF-8", from_);
        }
        if (!opened())
            return false;
        out.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = static_cast<size_t>(input.size());
        char* to = out.data();
        size_t toLeft = static_cast<size_t>(out.size());
        const size_t rc = iconv(cd_, &in, &inLeft, &to, &toLeft);
        if (rc == static_cast<size_t>(-1) || inLeft != 0) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr); // a fresh start for the next text
            return false;
        }
        out.resize(out.size() - static_cast<qsizetype>(toLeft));
        return true;
    }

private:
    bool opened() const { return tried_ && cd_ != reinterpret_cast<iconv_t>(-1); }

    const char* from_;
    bool tried_ = false;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

struct GbkDecoder::Converters {
    ToUtf8 gbk{"GBK"};
    ToUtf8 gb18030{"GB18030"};
};

GbkDecoder::GbkDecoder() : converters_(std::make_unique<Converters>()) {}
GbkDecoder::~GbkDecoder() = default;

QByteArrayView GbkDecoder::toUtf8(QByteArrayView bytes) {
    // The same steps as fromGbk; the damaged text that needs its character by character is rare.
    if (bytes.isEmpty())
        utf8_.resize(0);
    else if (!converters_->gbk.convert(bytes, utf8_) && !converters_->gb18030.convert(bytes, utf8_))
        utf8_ = fromGbk(bytes).toUtf8();
    return utf8_;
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
