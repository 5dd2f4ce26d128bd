#pragma once
// List_LRC: the timed lines of the song playing, one entry per time tag, kept in time order. An
// entry is the tag as written followed by the line's text ("[01:02.50]Hello"). The entries of one
// line share its text: a line with many tags costs its text once, whatever its length.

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

class LrcList {
public:
    LrcList() = default;
    // The entries of an LRC text: a line gives one entry per tag when some text follows its last
    // "]"; tag-only lines (title, artist, offset, tags without text) give none, and offsets are
    // never applied. Lines may end with CR LF, LF or CR.
    static LrcList fromText(QStringView text);

    bool isEmpty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    // The tag of entry i as written, "]" included.
    QStringView tag(int i) const;
    // What entry i shows: the text after its line's last "]".
    QStringView text(int i) const;
    // Entry i written whole: its tag, then its text.
    QString entry(int i) const { return tag(i) + text(i); }
    // Every entry written whole. This repeats a line's text once per tag: for small lists only.
    QStringList entries() const;
    // The time of entry i's tag; nothing for a tag whose time cannot be read.
    std::optional<qint64> timeMs(int i) const;
    // The characters the list keeps for its tags and texts; never more than the text it was read from.
    qsizetype storedCharacters() const { return chars_.size(); }

private:
    friend int findLrcLine(const LrcList& list, qint64 positionMs);
    friend std::optional<int> heardLine(const LrcList& list, qint64 positionMs);
    friend std::optional<qint64> nextLineTimeMs(const LrcList& list, qint64 positionMs);

    struct Span {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    struct Entry {
        Span tag;
        qsizetype line = 0; // into lines_
        qint64 timeMs = -1; // -1: the tag's time cannot be read
    };
    struct Timed {
        qint64 timeMs;
        int entry;
    };
    // The last entry with a readable time the position has reached.
    std::optional<int> lastReached(qint64 positionMs) const;

    QString chars_;           // every tag and every line's text, each once
    std::vector<Span> lines_; // a line's text in chars_
    std::vector<Entry> entries_;
    std::vector<Timed> timed_; // the entries with a readable time, in list order (so in time order)
};

// The bytes of an LRC file as text: by a byte-order mark (UTF-8, UTF-16 LE or BE), else as UTF-8
// when the bytes are valid UTF-8, else as GB18030. Never UTF-16 without a mark: GBK would turn
// into nonsense.
QString decodeLrcBytes(QByteArrayView bytes);

// Whether the bytes of a file are text as decodeLrcBytes reads it: no NUL byte (UTF-16 with its
// mark aside), and control characters other than tab, line ends and form feed at most one in
// ten. An mp3 or a picture named as lyrics is not.
bool isLyricsText(QByteArrayView bytes);

// LoadLrcFile: the entries of the file at path; empty when it cannot be read, is larger than
// kMaxLrcBytes or is no text.
LrcList loadLrcFile(const QString& path);
// The same, saying why a file gives nothing: it cannot be read, it is too large, or it is no text.
Result<LrcList> readLrcFile(const QString& path);
LrcList parseLrcBytes(QByteArrayView bytes);

// FindLrcLine: the last entry whose time the position has reached; 0 for an empty list and for a
// position before the first tag (index 0 stands for both). An entry whose time cannot be read is
// never the answer.
int findLrcLine(const LrcList& list, qint64 positionMs);
// The line heard at a position: as findLrcLine, but nothing before the first entry's time.
std::optional<int> heardLine(const LrcList& list, qint64 positionMs);
// The first readable time after a position: when the heard line can change next; nothing after the
// last one.
std::optional<qint64> nextLineTimeMs(const LrcList& list, qint64 positionMs);

// The clipboard text of the lyrics: each entry after a CR LF, whole (withTimes) or only its text.
QString lyricsClipboardText(const LrcList& list, bool withTimes);

} // namespace lyalbum::lyrics
