#pragma once
// List_LRC: the timed lines of the song playing, one entry per time tag, kept in time order. An
// entry is the tag as written followed by the line's text ("[01:02.50]Hello").

#include "core/common/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace lyalbum::lyrics {

// Larger files are not lyrics: they are refused whole instead of being read into memory.
inline constexpr qint64 kMaxLrcBytes = 2 * 1024 * 1024;

// The time of an entry in milliseconds for the tags [mm:ss], [mm:ss.xx] and [mm:ss.xxx]; nothing
// for any other tag (one-digit minutes, three-part times, [ti:...]).
std::optional<qint64> entryTimeMs(QStringView entry);
// What an entry shows: everything after its first "]" (the whole entry when it has none).
QString entryText(QStringView entry);

class LrcList {
public:
    LrcList() = default;
    // The entries of an LRC text: a line gives one entry per tag when some text follows its last
    // "]"; tag-only lines (title, artist, offset, tags without text) give none, and offsets are
    // never applied. Lines may end with CR LF, LF or CR.
    static LrcList fromText(QStringView text);

    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    const QString& entry(int i) const { return entries_.at(i); }
    const QStringList& entries() const { return entries_; }

    // The time findLrcLine compares entry i with: its own, or for an entry whose time cannot be
    // read that of the entry after it (0 for the last).
    qint64 lookupTimeMs(int i) const { return lookupTimes_.at(static_cast<std::size_t>(i)); }

private:
    QStringList entries_;
    std::vector<qint64> lookupTimes_;
};

// The bytes of an LRC file as text: by a byte-order mark (UTF-8, UTF-16 LE or BE), else as UTF-8
// when the bytes are valid UTF-8, else as GB18030. Never UTF-16 without a mark: GBK would turn
// into nonsense.
QString decodeLrcBytes(QByteArrayView bytes);

// LoadLrcFile: the entries of the file at path; empty when it cannot be read or is larger than
// kMaxLrcBytes.
LrcList loadLrcFile(const QString& path);
// The same, saying why a file gives nothing: it cannot be read, or it is too large.
Result<LrcList> readLrcFile(const QString& path);
LrcList parseLrcBytes(QByteArrayView bytes);

// FindLrcLine: the last entry whose time the position has reached; 0 for an empty list and for a
// position before the first tag (index 0 stands for both).
int findLrcLine(const LrcList& list, qint64 positionMs);
// The line heard at a position: as findLrcLine, but nothing before the first entry's time.
std::optional<int> heardLine(const LrcList& list, qint64 positionMs);

// The clipboard text of the lyrics: each entry after a CR LF, whole (withTimes) or only its text.
QString lyricsClipboardText(const LrcList& list, bool withTimes);

} // namespace lyalbum::lyrics
