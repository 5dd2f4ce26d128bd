#include "SongView.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace lyalbum::player {

namespace {

// The most of an ID3v2 tag kept, all frames together.
constexpr qint64 kMostTagBytes = 64LL << 20;
// The most Ogg pages looked at for the headers of a song's sound stream.
constexpr int kMostHeaderPages = 100000;
// The most of a song's end read for its last Ogg page (as much as the decoder reads without one).
constexpr qint64 kMostTrailingBytes = 32LL << 20;

quint32 littleEndian(QByteArrayView b, qsizetype at) {
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16) |
           (quint32(quint8(b[at + 3])) << 24);
}

quint32 bigEndian(QByteArrayView b, qsizetype at, int bytes = 4) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

quint32 syncsafe(QByteArrayView b, qsizetype at) {
    return (quint32(quint8(b[at]) & 0x7F) << 21) | (quint32(quint8(b[at + 1]) & 0x7F) << 14) |
           (quint32(quint8(b[at + 2]) & 0x7F) << 7) | quint32(quint8(b[at + 3]) & 0x7F);
}

QByteArray littleEndianBytes(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray syncsafeBytes(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (7 * (3 - i))) & 0x7F);
    return b;
}

// An ID3v2 tag at the start of a song: where it ends, and when a frame of it is too large, the
// tag without it.
struct Id3Tag {
    qint64 end = 0;
    std::optional<QByteArray> rebuilt;
    int framesLeftOut = 0;
};

std::optional<Id3Tag> boundedId3(const ReadAt& read, qint64 at, qint64 length) {
    const QByteArray header = read(at, 10);
    if (header.size() < 10 || !header.startsWith("ID3"))
        return std::nullopt;
    const int version = quint8(header[3]);
    const quint8 flags = quint8(header[5]);
    const qint64 size = syncsafe(header, 6);
    const bool footer = version == 4 && (flags & 0x10);
    Id3Tag tag;
    tag.end = std::min(length, at + 10 + size + (footer ? 10 : 0));
    if (size <= kMostTagFrameBytes || version < 2 || version > 4)
        return tag; // no frame of it can be too large
    const qint64 end = std::min(length, at + 10 + size);
    if (version == 3 && (flags & 0x80)) {
        // Unsynchronised whole: its frames cannot be told apart without reading it all.
        tag.rebuilt = QByteArray();
        tag.framesLeftOut = 1;
        return tag;
    }
    const qint64 frameHeader = version == 2 ? 6 : 10;
    qint64 pos = at + 10;
    if (version > 2 && (flags & 0x40)) { // an extended header, left out
        const QByteArray extended = read(pos, 4);
        if (extended.size() < 4)
            return tag;
        pos += version == 4 ? syncsafe(extended, 0) : bigEndian(extended, 0) + 4;
    }
    // Frame by frame from their headers: what is kept is read only once it is known.
    std::vector<std::pair<qint64, qint64>> kept;
    qint64 keptBytes = 0;
    while (pos + frameHeader <= end) {
        const QByteArray h = read(pos, frameHeader);
        if (h.size() < frameHeader || h[0] == '\0')
            break; // the end, or padding
        const qint64 frameSize = version == 2   ? bigEndian(h, 3, 3)
                                 : version == 4 ? syncsafe(h, 4)
                                                : bigEndian(h, 4);
        if (frameSize > end - pos - frameHeader)
            break; // TagLib stops at a frame that does not fit as well
        const qint64 whole = frameHeader + frameSize;
        if (frameSize > kMostTagFrameBytes || keptBytes + whole > kMostTagBytes)
            ++tag.framesLeftOut;
        else {
            kept.emplace_back(pos, whole);
            keptBytes += whole;
        }
        pos += whole;
    }
    if (tag.framesLeftOut == 0)
        return tag;
    QByteArray bytes = header.first(10);
    bytes[5] = char(flags & ~0x50); // without the extended header and the footer
    bytes.replace(6, 4, syncsafeBytes(quint32(keptBytes)));
    bytes.reserve(10 + keptBytes);
    for (const auto& [from, frameBytes] : kept)
        bytes += read(from, frameBytes);
    tag.rebuilt = std::move(bytes);
    return tag;
}

// Where the field count of a Vorbis comment lies and how many of its fields are kept; none when
// every field is. prefix: the bytes before the vendor's length ("\x03vorbis", "OpusTags").
struct CommentCut {
    qint64 countAt = 0;
    quint32 keep = 0;
    quint32 count = 0;
};

std::optional<CommentCut> commentCut(QByteArrayView data, qint64 prefix) {
    if (data.size() < prefix + 4)
        return std::nullopt;
    const qint64 countAt = prefix + 4 + littleEndian(data, prefix);
    if (countAt + 4 > data.size())
        return std::nullopt;
    CommentCut cut{countAt, 0, littleEndian(data, countAt)};
    const qint64 first = countAt + 4;
    qint64 at = first;
    while (cut.keep < cut.count && cut.keep < kMostCommentFields && at + 4 <= data.size()) {
        const qint64 size = littleEndian(data, at);
        if (size > data.size() - at - 4 || at + 4 + size - first > kMostCommentBytes)
            break;
        at += 4 + size;
        ++cut.keep;
    }
    if (cut.keep == cut.count)
        return std::nullopt;
    return cut;
}

// Ogg's page checksum: CRC-32 of polynomial 0x04C11DB7, not reflected, from 0.
quint32 oggCrc(QByteArrayView bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000U) ? (r << 1) ^ 0x04C11DB7U : r << 1;
            t[i] = r;
        }
        return t;
    }();
    quint32 crc = 0;
    for (const char c : bytes)
        crc = (crc << 8) ^ table[((crc >> 24) ^ quint8(c)) & 0xFF];
    return crc;
}

struct OggPage {
    qint64 at = 0;
    qint64 size = 0; // header, lacing and body
    qint64 bodyAt = 0;
    quint32 serial = 0;
    bool first = false; // of its stream
    QByteArray lacing;
};

std::optional<OggPage> oggPage(const ReadAt& read, qint64 at, qint64 length) {
    const QByteArray h = read(at, 27);
    if (h.size() < 27 || !h.startsWith("OggS"))
        return std::nullopt;
    OggPage page;
    page.at = at;
    page.serial = littleEndian(h, 14);
    page.first = quint8(h[5]) & 0x02;
    page.lacing = read(at + 27, quint8(h[26]));
    if (page.lacing.size() < quint8(h[26]))
        return std::nullopt;
    qint64 body = 0;
    for (const char v : page.lacing)
        body += quint8(v);
    page.bodyAt = at + 27 + page.lacing.size();
    page.size = page.bodyAt - at + body;
    if (at + page.size > length)
        return std::nullopt;
    return page;
}

enum class OggCodec { Other, Vorbis, Opus, Flac };

OggCodec oggCodecOf(QByteArrayView packet) {
    if (packet.startsWith("\x01vorbis"))
        return OggCodec::Vorbis;
    if (packet.startsWith("OpusHead"))
        return OggCodec::Opus;
    if (packet.startsWith("\x7F"
                          "FLAC"))
        return OggCodec::Flac;
    return OggCodec::Other;
}

} // namespace

ReadAt readerOf(QIODevice& device) {
    return [&device](qint64 offset, qint64 size) {
        if (offset < 0 || size <= 0 || !device.seek(offset))
            return QByteArray();
        return device.read(size);
    };
}

qint64 id3v2TagsEnd(const ReadAt& read, qint64 length) {
    qint64 end = 0;
    for (int tags = 0; tags < 2; ++tags) {
        const std::optional<Id3Tag> tag = boundedId3(read, end, length);
        if (!tag)
            break;
        end = tag->end;
    }
    return end;
}

void SongView::append(Piece piece) {
    if (piece.size <= 0)
        return;
    size_ += piece.size;
    if (!piece.own && !pieces_.empty() && !pieces_.back().own &&
        pieces_.back().from + pieces_.back().size == piece.from) {
        pieces_.back().size += piece.size; // the song's bytes straight on
        return;
    }
    pieces_.push_back(std::move(piece));
}

void SongView::replace(qint64 from, const QByteArray& bytes) {
    for (auto it = pieces_.begin(); it != pieces_.end(); ++it) {
        if (it->own || from < it->from || from + bytes.size() > it->from + it->size)
            continue;
        const Piece before{it->from, from - it->from, {}, false};
        const Piece after{from + bytes.size(), it->from + it->size - from - bytes.size(), {}, false};
        *it = Piece{from, bytes.size(), bytes, true};
        if (after.size > 0)
            it = std::next(pieces_.insert(std::next(it), after), -1);
        if (before.size > 0)
            pieces_.insert(it, before);
        return;
    }
}

bool SongView::whole() const {
    return pieces_.size() == 1 && !pieces_.front().own && pieces_.front().from == 0 && secondId3v2_.isEmpty();
}

SongView SongView::of(const ReadAt& read, qint64 length, Purpose purpose) {
    SongView view;
    qint64 start = 0;
    if (const std::optional<Id3Tag> first = boundedId3(read, 0, length)) {
        if (first->rebuilt)
            view.append({0, first->rebuilt->size(), *first->rebuilt, true});
        else
            view.append({0, first->end, {}, false});
        view.framesLeftOut_ += first->framesLeftOut;
        start = first->end;
        // Some taggers wrote a second tag behind the first instead of mending the first.
        if (const std::optional<Id3Tag> second = boundedId3(read, start, length)) {
            view.secondId3v2_ = second->rebuilt ? *second->rebuilt : read(start, second->end - start);
            view.framesLeftOut_ += second->framesLeftOut;
            start = second->end;
        }
    }
    const QByteArray head = read(start, 12);
    const qint64 shownBefore = view.size_;
    if (head.startsWith("fLaC")) {
        view.boundFlacComments(read, start, length);
    } else if (head.startsWith("OggS")) {
        view.boundOgg(read, start, length, purpose);
    } else if (purpose == Purpose::Tags && start == 0 && head.size() == 12 &&
               (head.startsWith("RF64") || head.startsWith("BW64")) && head.sliced(8, 4) == "WAVE") {
        view.wavOfRf64(read, length);
    } else if (purpose == Purpose::Sound && start == 0 && head.size() == 12 && head.sliced(8, 4) == "WAVE" &&
               (head.startsWith("RIFF") || head.startsWith("RF64") || head.startsWith("BW64"))) {
        view.boundWav(read, length);
    }
    if (view.size_ == shownBefore)
        view.append({start, length - start, {}, false});
    return view;
}

void SongView::boundFlacComments(const ReadAt& read, qint64 at, qint64 length) {
    append({at, length - at, {}, false});
    qint64 pos = at + 4;
    for (int blocks = 0; blocks < 1000 && pos + 4 <= length; ++blocks) {
        const QByteArray header = read(pos, 4);
        if (header.size() < 4)
            return;
        const int type = quint8(header[0]) & 0x7F;
        const qint64 size = bigEndian(header, 1, 3);
        if (type == 4) {
            const QByteArray block = read(pos + 4, size);
            if (const std::optional<CommentCut> cut = commentCut(block, 0)) {
                replace(pos + 4 + cut->countAt, littleEndianBytes(cut->keep));
                commentsLeftOut_ += cut->count - cut->keep;
            }
            return;
        }
        if (quint8(header[0]) & 0x80)
            return; // the last block
        pos += 4 + size;
    }
}

void SongView::boundOgg(const ReadAt& read, qint64 at, qint64 length, Purpose purpose) {
    // The first sound stream's pages up to the end of its header packets: Vorbis has three (the
    // comment the second), Opus two.
    std::vector<OggPage> pages;
    std::optional<quint32> chosen;
    OggCodec codec = OggCodec::Other;
    int streams = 0;
    int packet = 0; // of the chosen stream, the one the next segment belongs to
    // Where the comment packet's bytes lie in the file, and those of them read.
    struct Run {
        qint64 packetAt;
        qint64 fileAt;
        qint64 size;
    };
    std::vector<Run> runs;
    QByteArray comment;
    qint64 commentSize = 0;
    const qint64 mostRead = kMostCommentBytes + (1 << 20);
    qint64 pos = at;
    for (int n = 0; n < kMostHeaderPages; ++n) {
        const std::optional<OggPage> page = oggPage(read, pos, length);
        if (!page)
            break;
        pos += page->size;
        if (page->first) {
            ++streams;
            if (!chosen) {
                const OggCodec c = oggCodecOf(read(page->bodyAt, 8));
                if (c != OggCodec::Other) {
                    chosen = page->serial;
                    codec = c;
                }
            }
        }
        if (!chosen || page->serial != *chosen)
            continue;
        pages.push_back(*page);
        const int headers = codec == OggCodec::Vorbis ? 3 : codec == OggCodec::Opus ? 2 : 0;
        qint64 segmentAt = page->bodyAt;
        for (const char lace : page->lacing) {
            const int size = quint8(lace);
            if (packet == 1 && size > 0) {
                runs.push_back({commentSize, segmentAt, size});
                commentSize += size;
            }
            segmentAt += size;
            if (size < 255)
                ++packet;
        }
        if (packet >= headers)
            break;
    }
    if (!chosen)
        return;
    // The comment's bytes, as far as its fields are to be counted.
    for (const Run& run : runs) {
        if (comment.size() >= mostRead)
            break;
        comment += read(run.fileAt, std::min(run.size, mostRead - comment.size()));
    }
    std::vector<std::pair<qint64, QByteArray>> patches; // pages, whole, with the new count
    if (codec == OggCodec::Vorbis || codec == OggCodec::Opus) {
        const qint64 prefix = codec == OggCodec::Vorbis ? 7 : 8;
        const bool isComment =
            codec == OggCodec::Vorbis ? comment.startsWith("\x03vorbis") : comment.startsWith("OpusTags");
        if (const std::optional<CommentCut> cut = isComment ? commentCut(comment, prefix) : std::nullopt) {
            const QByteArray count = littleEndianBytes(cut->keep);
            for (int i = 0; i < 4; ++i) {
                const qint64 packetAt = cut->countAt + i;
                const auto run = std::find_if(runs.begin(), runs.end(), [packetAt](const Run& r) {
                    return packetAt >= r.packetAt && packetAt < r.packetAt + r.size;
                });
                if (run == runs.end())
                    return;
                const qint64 fileAt = run->fileAt + packetAt - run->packetAt;
                const auto page = std::find_if(pages.begin(), pages.end(), [fileAt](const OggPage& p) {
                    return fileAt >= p.at && fileAt < p.at + p.size;
                });
                auto patch = std::find_if(patches.begin(), patches.end(),
                                          [&page](const auto& p) { return p.first == page->at; });
                if (patch == patches.end()) {
                    patches.emplace_back(page->at, read(page->at, page->size));
                    patch = std::prev(patches.end());
                }
                patch->second[fileAt - page->at] = count[i];
            }
            for (auto& [pageAt, bytes] : patches) {
                std::memset(bytes.data() + 22, 0, 4);
                bytes.replace(22, 4, littleEndianBytes(oggCrc(bytes)));
            }
            commentsLeftOut_ += cut->count - cut->keep;
        }
    }
    if (purpose == Purpose::Tags && streams > 1) {
        // TagLib reads the packets of every stream as one: it is shown the chosen stream's alone.
        for (const OggPage& page : pages) {
            const auto patch = std::find_if(patches.begin(), patches.end(),
                                            [&page](const auto& p) { return p.first == page.at; });
            if (patch != patches.end())
                append({page.at, page.size, patch->second, true});
            else
                append({page.at, page.size, {}, false});
        }
        return;
    }
    // TagLib looks for the last page from the end back: behind a song cut short (a download, a
    // preallocated file) lie gigabytes of zeros. It is shown the song up to the last page found
    // within as much as the decoder reads without a packet, else the headers alone.
    qint64 end = length;
    if (purpose == Purpose::Tags) {
        const qint64 headersEnd = pages.empty() ? pos : pages.back().at + pages.back().size;
        end = headersEnd;
        constexpr qint64 kBlock = 1 << 20;
        for (qint64 to = length; to > headersEnd && length - to < kMostTrailingBytes; to -= kBlock - 3) {
            const qint64 from = std::max(headersEnd, to - kBlock);
            const qsizetype found = read(from, to - from).lastIndexOf("OggS");
            if (found >= 0) {
                const std::optional<OggPage> last = oggPage(read, from + found, length);
                end = last ? last->at + last->size : length;
                break;
            }
        }
    }
    append({at, end - at, {}, false});
    for (const auto& [pageAt, bytes] : patches)
        replace(pageAt, bytes);
}

void SongView::boundWav(const ReadAt& read, qint64 length) {
    append({0, length, {}, false});
    // FFmpeg refuses a WAV with an empty LIST chunk that other players play: it is shown as JUNK.
    qint64 at = 12;
    for (int n = 0; n < 10000 && at + 8 <= length; ++n) {
        const QByteArray header = read(at, 8);
        if (header.size() < 8)
            return;
        qint64 size = littleEndian(header, 4);
        if (header.startsWith("data"))
            return; // the sound, perhaps of an RF64's size: what follows it is not looked at
        if (header.startsWith("LIST") && size < 4)
            replace(at, "JUNK");
        at += 8 + size + (size & 1);
    }
}

void SongView::wavOfRf64(const ReadAt& read, qint64 length) {
    // Its format and tag chunks in a plain WAV, with no sound: TagLib reads only "RIFF".
    QByteArray chunks;
    qint64 dataSize = -1;
    qint64 at = 12;
    for (int n = 0; n < 10000 && at + 8 <= length; ++n) {
        const QByteArray header = read(at, 8);
        if (header.size() < 8)
            break;
        const QByteArrayView id = QByteArrayView(header).first(4);
        qint64 size = littleEndian(header, 4);
        if (id == "ds64") {
            const QByteArray ds64 = read(at + 8, 16);
            if (ds64.size() == 16)
                dataSize = (qint64(littleEndian(ds64, 12)) << 32) | littleEndian(ds64, 8);
        } else if (id == "data" && size == 0xFFFFFFFF) {
            size = dataSize >= 0 ? dataSize : length - at - 8;
        }
        if ((id == "fmt " || id == "LIST" || id == "id3 " || id == "ID3 ") && size <= kMostTagFrameBytes) {
            chunks += read(at, 8 + size);
            if (size & 1)
                chunks += '\0';
        }
        at += 8 + size + (size & 1);
    }
    chunks += QByteArray("data") + littleEndianBytes(0);
    const QByteArray wav = "RIFF" + littleEndianBytes(quint32(4 + chunks.size())) + "WAVE" + chunks;
    append({0, wav.size(), wav, true});
}

QByteArray SongView::read(const ReadAt& song, qint64 offset, qint64 n) const {
    QByteArray out;
    qint64 pieceStart = 0;
    for (const Piece& piece : pieces_) {
        if (n <= 0)
            break;
        const qint64 pieceEnd = pieceStart + piece.size;
        if (offset < pieceEnd) {
            const qint64 within = offset - pieceStart;
            const qint64 take = std::min(n, piece.size - within);
            const QByteArray got =
                piece.own ? piece.bytes.mid(within, take) : song(piece.from + within, take);
            out += got;
            if (got.size() < take)
                break; // the song is shorter than it was
            offset += take;
            n -= take;
        }
        pieceStart = pieceEnd;
    }
    return out;
}

SongViewDevice::SongViewDevice(std::unique_ptr<QIODevice> song, SongView view)
    : song_(std::move(song)), view_(std::move(view)), read_(readerOf(*song_)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SongViewDevice::readData(char* data, qint64 maxSize) {
    const QByteArray got = view_.read(read_, pos(), maxSize);
    std::memcpy(data, got.constData(), static_cast<size_t>(got.size()));
    return got.size();
}

} // namespace lyalbum::player
