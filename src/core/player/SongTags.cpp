/*
 * Reads what a song carries beyond its sound, from a file or from bytes in memory. Both entry
 * points first take a trailing ID3v1 tag, then hand a ReadAt to read(), which bounds the song
 * through a SongView, picks its kind from the first bytes, gives up on tags nested too deep, and
 * asks the tags plugin for tag, lyrics, cover and length. The plugin's tag fields override the
 * ID3v1 ones one by one. The plugin is also handed decodeLatin1Field and timedLinesAsLrc to turn
 * raw fields into text.
 */
#include "SongTags.h"

#include "core/imaging/PictureDecode.h"

#include "Id3v1.h"
#include "SongView.h"
#include "TagNesting.h"
#include "TagsPlugin.h"
#include "TextDecode.h"
#include "core/names/SongNames.h"
#include "core/plugins/PluginLibrary.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace lyalbum::player {
namespace {

// By the first bytes where they say it (a ".ogg" may hold Opus), else by the name.
SongKind kindOf(QByteArrayView head, QStringView name) {
    if (head.startsWith("fLaC"))
        return SongKind::Flac;
    // The codec's first packet starts at byte 28 when the first page has one lacing byte after the
    // 27-byte header, as a stream's first page does.
    if (head.startsWith("OggS")) {
        const QByteArrayView codec = head.size() > 28 ? head.sliced(28) : QByteArrayView();
        if (codec.startsWith("OpusHead"))
            return SongKind::OggOpus;
        if (codec.startsWith("\x01vorbis"))
            return SongKind::OggVorbis;
        if (codec.startsWith("\x7f"
                             "FLAC"))
            return SongKind::OggFlac;
        return SongKind::Unknown;
    }
    if (head.size() >= 12 && head.sliced(4, 4) == "ftyp")
        return SongKind::Mp4;
    if (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WAVE")
        return SongKind::Wav;
    if (head.startsWith("MAC "))
        return SongKind::Ape;
    // The view keeps a leading ID3v2 tag, so the bytes after it are not looked at here: only a
    // .flac name makes it FLAC.
    if (head.startsWith("ID3"))
        return name.endsWith(u".flac", Qt::CaseInsensitive) ? SongKind::Flac : SongKind::Mpeg;
    const QString extension = names::songExtension(name);
    if (extension == u".mp3")
        return SongKind::Mpeg;
    if (extension == u".flac")
        return SongKind::Flac;
    if (extension == u".m4a")
        return SongKind::Mp4;
    if (extension == u".wav")
        return SongKind::Wav;
    // An MPEG frame sync: all eight bits of the first byte and the top three of the second set.
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
        (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0)
        return SongKind::Mpeg;
    return SongKind::Unknown;
}

// Field by field: what the song's own tags say, else ID3v1.
SongTag bestTag(const SongTag& found, const std::optional<Id3v1Tag>& v1) {
    // ID3v1 fields are the base, and only non-empty found fields replace them; with no ID3v1 tag
    // and no found title, the title stays "?".
    SongTag best = v1 ? songTagOf(*v1) : SongTag{};
    const auto take = [](QString& into, const QString& value) {
        if (!value.isEmpty())
            into = value;
    };
    take(best.title, found.title);
    take(best.artist, found.artist);
    take(best.album, found.album);
    take(best.comment, found.comment);
    take(best.genre, found.genre);
    take(best.year, found.year);
    take(best.track, found.track);
    return best;
}

constexpr qsizetype kHeadSize = 64;

// The reader holds bytes by reference and must not outlive them; an offset outside the bytes gives
// an empty array.
ReadAt readerOfBytes(const QByteArray& bytes) {
    return [&bytes](qint64 offset, qint64 size) {
        return offset < 0 || offset >= bytes.size() ? QByteArray() : bytes.mid(offset, size);
    };
}

SongDetails read(const ReadAt& song, qint64 length, QStringView name, const std::optional<Id3v1Tag>& v1,
                 unsigned parts) {
    SongDetails details;
    // What TagLib cannot open (or an install without the tags plugin) keeps what its ID3v1 tag says.
    details.tag = v1 ? songTagOf(*v1) : SongTag{};
    const SongView view = SongView::of(song, length, SongView::Purpose::Tags);
    // Every read through the view, so the plugin sees rebuilt tags and bounded comments instead of
    // the raw bytes.
    const ReadAt readAt = [&song, &view](qint64 offset, qint64 size) {
        return view.read(song, offset, size);
    };
    const QByteArray second = view.secondId3v2();
    const SongKind kind = kindOf(readAt(0, kHeadSize), name);
    // The second ID3v2 tag lies outside the view and is checked on its own; only an MP4 is walked
    // as atoms.
    if (tagsNestTooDeeply(readAt, view.size(), kind == SongKind::Mp4) ||
        tagsNestTooDeeply(readerOfBytes(second), second.size(), false)) {
        // Crafted to overflow TagLib's recursion: the song plays, its tags stay unread.
        details.tagsTooDeep = true;
        return details;
    }
    // TagLib is loaded with the first song whose tags are read.
    const TagsPlugin* tags = plugins::plugin<TagsPlugin>();
    if (!tags)
        return details;
    TagFindings found =
        tags->read(TagSource{readAt, view.size(), kind, second, parts, decodeLatin1Field, timedLinesAsLrc});
    // Unreadable keeps the ID3v1 tag set above, with readable still false.
    if (!found.readable)
        return details;
    details.readable = true;
    details.tag = bestTag(found.tag, v1);
    details.lyrics = std::move(found.lyrics);
    details.cover = std::move(found.cover);
    details.lengthMs = found.lengthMs;
    return details;
}

std::optional<Id3v1Tag> id3v1Of(QByteArrayView tail) {
    // An ID3v1 tag is exactly kId3v1Size bytes beginning "TAG"; anything else counts as none.
    if (tail.size() != kId3v1Size || !tail.startsWith("TAG"))
        return std::nullopt;
    return parseId3v1(tail);
}

} // namespace

SongTag songTagOf(const Id3v1Tag& tag) {
    // ID3v1 has no track field here, so it stays empty.
    return SongTag{tag.title, tag.artist, tag.album, tag.year, QString(), tag.comment, tag.genre};
}

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isChineseCharacter(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x2010 && c <= 0x2027);
}

// Valid GBK is not enough: Latin-1 accents followed by a letter ("R\xF3s") make valid GBK pairs
// too. GBK text of a song reads as Chinese: most of its pairs end in a byte that is no Latin
// letter, and most of what they decode to is Chinese.
bool readsAsChinese(QByteArrayView bytes, const QString& decoded) {
    int pairs = 0;
    int letterPairs = 0;
    // A byte with the high bit set starts a pair and its follower is skipped. For "R\xF3s" there
    // is one pair ending in 's', so 1 * 2 >= 1 rejects it as Latin-1.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        if ((bytes[i] & 0x80) == 0)
            continue;
        ++pairs;
        letterPairs += isAsciiLetter(bytes[i + 1]);
        ++i;
    }
    if (pairs == 0 || letterPairs * 2 >= pairs)
        return false;
    int wide = 0;
    int chinese = 0;
    for (const QChar c : decoded) {
        if (c.unicode() < 0x80)
            continue;
        ++wide;
        chinese += isChineseCharacter(c.unicode());
    }
    // More than half of the non-ASCII characters decoded must fall in the Chinese and full-width
    // punctuation ranges.
    return chinese * 2 > wide;
}

} // namespace

QString decodeLatin1Field(QByteArrayView bytes) {
    // Trailing NULs (padding or terminators) are dropped before deciding, so they neither count
    // nor show.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        if (std::optional<QString> gbk = decodeGbk(bytes); gbk && readsAsChinese(bytes, *gbk))
            return *std::move(gbk);
    }
    // Pure ASCII, invalid GBK, or GBK that does not read as Chinese all come out as Latin-1.
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QString timedLinesAsLrc(const QList<std::pair<qint64, QString>>& lines) {
    QString lrc;
    for (const auto& [ms, text] : lines) {
        // Negative times clamp to 0. For 83456 ms: 83456 / 60000 = 1, 83 % 60 = 23, 8345 % 100 =
        // 45, giving "[01:23.45]"; past 99 minutes the first field grows beyond two digits.
        const qint64 at = std::max<qint64>(ms, 0);
        lrc += QStringLiteral("[%1:%2.%3]")
                   .arg(at / 60000, 2, 10, QChar(u'0'))
                   .arg(at / 1000 % 60, 2, 10, QChar(u'0'))
                   .arg(at / 10 % 100, 2, 10, QChar(u'0'));
        QString line = text;
        // Line breaks inside an entry become spaces so each entry stays one LRC line.
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        lrc += line + u'\n';
    }
    return lrc;
}

SongDetails readSong(const QString& path, unsigned parts) {
    QFile file(path);
    // Only a regular file: a pipe or a device would block or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    std::optional<Id3v1Tag> v1;
    // The ID3v1 tag is taken from the file's real end, before any view reshapes the song.
    if (file.size() >= kId3v1Size && file.seek(file.size() - kId3v1Size))
        v1 = id3v1Of(file.read(kId3v1Size));
    return read(readerOf(file), file.size(), path, v1, parts);
}

SongDetails readSongBytes(const QByteArray& bytes, QStringView name, unsigned parts) {
    const QByteArrayView view(bytes);
    const std::optional<Id3v1Tag> v1 =
        view.size() >= kId3v1Size ? id3v1Of(view.last(kId3v1Size)) : std::nullopt;
    return read(readerOfBytes(bytes), bytes.size(), name, v1, parts);
}

SongTag readSongTag(const QString& path) {
    return readSong(path).tag;
}

QSize coverSize(const QByteArray& cover) {
    QBuffer buffer;
    buffer.setData(cover);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // QImageReader reads only the header for the size; an unknown format gives an invalid size,
    // returned as an empty one.
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

QImage coverPicture(const QByteArray& cover, int maxSide) {
    if (cover.isEmpty() || maxSide < 1)
        return {};
    // Through the photos' decoder: a 1-bit or palette cover is scaled by its colours, not its
    // palette's indexes.
    const Result<imaging::DecodedPicture> decoded = imaging::decodePicture(cover, [maxSide](QSize full) {
        // A picture within maxSide on both sides gets an empty size back. Otherwise it is fitted
        // into a maxSide square: 3000x1000 at 300 becomes 300x100, and 5000x1 becomes 300x0,
        // raised to 300x1.
        if (full.width() <= maxSide && full.height() <= maxSide)
            return QSize();
        return full.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    });
    return decoded ? decoded->image : QImage();
}

} // namespace lyalbum::player
