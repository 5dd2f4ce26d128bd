// Feeds arbitrary bytes to the LRC reader as a lyrics file: decoding and parsing must not crash,
// every entry must be a tag followed by text that is not blank, the list must keep no more text
// than it was given, and the line lookup must always name an entry of the list with a readable
// time that the position has reached.

#include "core/lyrics/LrcList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::lyrics;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = decodeLrcBytes(bytes);
    const LrcList list = LrcList::fromText(text);
    if (list.storedCharacters() > text.size())
        std::abort();

    qsizetype textLength = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QStringView tag = list.tag(i);
        if (!tag.endsWith(u']') || tag.count(u']') != 1 || list.text(i).trimmed().isEmpty() ||
            list.text(i).contains(u']'))
            std::abort();
        if (entryTimeMs(list.entry(i)) != list.timeMs(i))
            std::abort();
        if (const std::optional<qint64> ms = list.timeMs(i)) {
            if (*ms < 0 || *ms > 99 * 60000 + 99 * 1000 + 999)
                std::abort();
        }
        textLength += 2 + list.text(i).size();
    }
    if (lyricsClipboardText(list, false).size() != textLength)
        std::abort();

    for (const qint64 position : {qint64(-1), qint64(0), qint64(1000), qint64(65250), qint64(10000000)}) {
        const int line = findLrcLine(list, position);
        if (line < 0 || (list.isEmpty() ? line != 0 : line >= list.size()))
            std::abort();
        const std::optional<int> heard = heardLine(list, position);
        if (heard && (*heard != line || !list.timeMs(*heard) || position < *list.timeMs(*heard)))
            std::abort();
    }
    return 0;
}
