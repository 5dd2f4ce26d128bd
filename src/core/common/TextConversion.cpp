/*
 * Converts bytes between two character sets with one iconv call into a buffer of four times the
 * input plus 16 bytes. It gives nothing when iconv cannot open the pair or does not consume the
 * input whole.
 */
#include "TextConversion.h"

#include <iconv.h>

namespace lyalbum {

std::optional<QByteArray> convertText(const char* to, const char* from, QByteArrayView input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // Output that would not fit in the buffer also makes iconv fail, so it gives nothing too.
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

} // namespace lyalbum
