// Feeds arbitrary bytes to the LRC reader as a lyrics file: decoding and parsing must not crash,
// every entry must be a tag followed by text that is not blank, and the line lookup must always
// name an entry of the list.

#include "core/lyrics/LrcList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::lyrics;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LrcList list = parseLrcBytes(bytes);

    qsizetype textLength = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QString& entry = list.entry(i);
        if (!entry.contains(u']') || entryText(entry).trimmed().isEmpty())
            std::abort();
        if (const std::optional<qint64> ms = entryTimeMs(entry)) {
            if (*ms < 0 || *ms > 99 * 60000 + 99 * 1000 + 999 || list.lookupTimeMs(i) != *ms)
                std::abort();
        }
        textLength += 2 + entryText(entry).size();
    }
    if (lyricsClipboardText(list, false).size() != textLength)
        std::abort();

    for (const qint64 position : {qint64(-1), qint64(0), qint64(1000), qint64(65250), qint64(10000000)}) {
        const int line = findLrcLine(list, position);
        if (line < 0 || (list.isEmpty() ? line != 0 : line >= list.size()))
            std::abort();
        const std::optional<int> heard = heardLine(list, position);
        if (heard && (*heard != line || position < list.lookupTimeMs(*heard)))
            std::abort();
    }
    return 0;
}
