// TagLib behind the table of TagsPlugin.h.

#include "core/player/TagsPlugin.h"
#include "core/plugins/PluginLibrary.h"

#include <QRegularExpression>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lyalbum::player {
namespace {

// to8Bit(true) gives UTF-8 bytes. Passing the size explicitly keeps any embedded NULs, which the
// callers strip afterwards.
QString fromTagLib(const TagLib::String& text) {
    const std::string utf8 = text.to8Bit(true);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TagLib::String toTagLib(const QString& text) {
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// ID3v2's "Latin-1" frames through the core's decodeLatin1Field. TagLib keeps one handler for
// the whole process; it is set once, before the first tag is read, and never changes.
class GbkOrLatin1 : public TagLib::ID3v2::Latin1StringHandler {
public:
    // decode is the core's field decoder. It is kept as a plain function pointer, with no state of
    // its own.
    explicit GbkOrLatin1(QString (*decode)(QByteArrayView)) : decode_(decode) {}
    // Every ID3v2 text that TagLib treats as Latin-1 reaches this, as raw bytes, for the core to
    // decode.
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return toTagLib(decode_(QByteArrayView(data.data(), data.size())));
    }

private:
    QString (*decode_)(QByteArrayView);
};

// The lambda runs only on the first call. Any decode pointer passed on later calls is ignored. The
// handler is static, so the pointer TagLib keeps stays valid for the whole process.
void installLatin1Handler(QString (*decode)(QByteArrayView)) {
    static const bool installed = [decode] {
        static const GbkOrLatin1 handler(decode);
        TagLib::ID3v2::Tag::setLatin1StringHandler(&handler);
        return true;
    }();
    (void)installed;
}

// A song as TagLib reads it: through its view, never more than that shows.
class ViewStream : public TagLib::IOStream {
public:
    ViewStream(ReadAt view, qint64 size) : view_(std::move(view)), size_(size) {}
    TagLib::FileName name() const override { return ""; }
    // The position advances by the bytes actually returned. A short read at the end of the view
    // therefore leaves pos_ at the end, not beyond it.
    TagLib::ByteVector readBlock(unsigned long length) override {
        const QByteArray got = view_(pos_, static_cast<qint64>(length));
        pos_ += got.size();
        return TagLib::ByteVector(got.constData(), static_cast<unsigned>(got.size()));
    }
    // Every write, insert, remove and truncate does nothing, and readOnly reports true, so TagLib
    // can never change the song.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    // End counts from the size the view was given. A target before the start is clamped to 0, and
    // a target past the end is kept. For example, with size 100, seek(-10, End) gives 90, and
    // seek(-200, Current) gives 0.
    void seek(long offset, Position from = Beginning) override {
        const qint64 base = from == Beginning ? 0 : from == Current ? pos_ : size_;
        pos_ = std::max<qint64>(0, base + offset);
    }
    // Positions are stored as qint64 but reported as long, the type TagLib's interface uses.
    long tell() const override { return static_cast<long>(pos_); }
    long length() override { return static_cast<long>(size_); }
    void truncate(long) override {}

private:
    ReadAt view_;
    qint64 size_ = 0;
    qint64 pos_ = 0;
};

// One opened song: the file, and its tags from the richest down (ID3v1 is not among them).
struct Opened {
    // Owns the parsed song. The raw tag pointers below point into it (or into secondFile) and are
    // valid only while it lives.
    std::unique_ptr<TagLib::File> file;
    // A second ID3v2 tag behind the first: what the first lacks is taken from it.
    std::unique_ptr<TagLib::ByteVectorStream> secondStream;
    std::unique_ptr<TagLib::MPEG::File> secondFile;
    TagLib::ID3v2::Tag* secondId3v2 = nullptr;
    TagLib::ID3v2::Tag* id3v2 = nullptr;
    TagLib::APE::Tag* ape = nullptr;
    TagLib::Ogg::XiphComment* xiph = nullptr;
    TagLib::MP4::Tag* mp4 = nullptr;
    TagLib::FLAC::File* flac = nullptr;
    // During open it first collects extra tags, such as WAV INFO. It is then replaced by the full
    // list in priority order.
    std::vector<TagLib::Tag*> tags;
};

// The stream is only borrowed and must outlive the returned Opened. properties decides whether
// TagLib also reads audio properties, which the length needs.
Opened open(TagLib::IOStream* stream, SongKind kind, bool properties, const QByteArray& secondId3v2) {
    using Style = TagLib::AudioProperties::ReadStyle;
    // Accurate asks TagLib to spend more reading on audio properties, which only the length uses.
    const Style style = Style::Accurate;
    Opened o;
    switch (kind) {
    case SongKind::Mpeg: {
        auto file = std::make_unique<TagLib::MPEG::File>(stream, TagLib::ID3v2::FrameFactory::instance(),
                                                         properties, style);
        o.id3v2 = file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr;
        o.ape = file->hasAPETag() ? file->APETag() : nullptr;
        o.file = std::move(file);
        break;
    }
    case SongKind::Flac: {
        auto file = std::make_unique<TagLib::FLAC::File>(stream, TagLib::ID3v2::FrameFactory::instance(),
                                                         properties, style);
        o.xiph = file->hasXiphComment() ? file->xiphComment() : nullptr;
        o.id3v2 = file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr;
        o.flac = file.get();
        o.file = std::move(file);
        break;
    }
    case SongKind::OggVorbis: {
        auto file = std::make_unique<TagLib::Ogg::Vorbis::File>(stream, properties, style);
        o.xiph = file->tag();
        o.file = std::move(file);
        break;
    }
    case SongKind::OggOpus: {
        auto file = std::make_unique<TagLib::Ogg::Opus::File>(stream, properties, style);
        o.xiph = file->tag();
        o.file = std::move(file);
        break;
    }
    case SongKind::OggFlac: {
        auto file = std::make_unique<TagLib::Ogg::FLAC::File>(stream, properties, style);
        o.xiph = file->hasXiphComment() ? file->tag() : nullptr;
        o.file = std::move(file);
        break;
    }
    case SongKind::Mp4: {
        auto file = std::make_unique<TagLib::MP4::File>(stream, properties, style);
        o.mp4 = file->hasMP4Tag() ? file->tag() : nullptr;
        o.file = std::move(file);
        break;
    }
    case SongKind::Wav: {
        auto file = std::make_unique<TagLib::RIFF::WAV::File>(stream, properties, style);
        o.id3v2 = file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr;
        if (file->hasInfoTag())
            o.tags.push_back(file->InfoTag());
        o.file = std::move(file);
        break;
    }
    case SongKind::Ape: {
        auto file = std::make_unique<TagLib::APE::File>(stream, properties, style);
        o.ape = file->hasAPETag() ? file->APETag() : nullptr;
        o.file = std::move(file);
        break;
    }
    // An unknown kind returns with no file, which read reports as unreadable.
    case SongKind::Unknown:
        return o;
    }
    // Resetting to an empty Opened destroys the invalid file and clears every pointer into it
    // together.
    if (!o.file->isValid()) {
        o = Opened{};
        return o;
    }
    // The extra tag's bytes are parsed as an MPEG file held in memory, with no audio properties.
    // Only its ID3v2 tag is taken from it.
    if (!secondId3v2.isEmpty()) {
        o.secondStream = std::make_unique<TagLib::ByteVectorStream>(
            TagLib::ByteVector(secondId3v2.constData(), static_cast<unsigned>(secondId3v2.size())));
        o.secondFile = std::make_unique<TagLib::MPEG::File>(o.secondStream.get(),
                                                            TagLib::ID3v2::FrameFactory::instance(), false);
        if (o.secondFile->isValid() && o.secondFile->hasID3v2Tag())
            o.secondId3v2 = o.secondFile->ID3v2Tag();
    }
    // FLAC's own comment comes before an ID3v2 tag stuck in front of it.
    std::vector<TagLib::Tag*> richest;
    // The priority order is the Xiph comment, the ID3v2 tag, the second ID3v2 tag, the MP4 tag,
    // then the APE tag; tags that are null are skipped. Extra tags such as WAV INFO come last.
    for (TagLib::Tag* tag :
         std::initializer_list<TagLib::Tag*>{o.xiph, o.id3v2, o.secondId3v2, o.mp4, o.ape}) {
        if (tag)
            richest.push_back(tag);
    }
    richest.insert(richest.end(), o.tags.begin(), o.tags.end());
    o.tags = std::move(richest);
    return o;
}

// The first tag in priority order whose text is non-empty, after trimming and removing NULs, wins.
// An empty string means no tag has the field.
QString firstOf(const std::vector<TagLib::Tag*>& tags, TagLib::String (TagLib::Tag::*field)() const) {
    for (const TagLib::Tag* tag : tags) {
        QString text = fromTagLib((tag->*field)()).trimmed();
        text.remove(QChar(u'\0'));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// A value of 0 counts as absent, so the search goes on to the next tag.
unsigned firstNumber(const std::vector<TagLib::Tag*>& tags, unsigned (TagLib::Tag::*field)() const) {
    for (const TagLib::Tag* tag : tags) {
        if (const unsigned number = (tag->*field)(); number > 0)
            return number;
    }
    return 0;
}

// The artists a tag names, joined as tag editors show them ("A; B"): TagLib's artist() runs
// several ARTIST fields (or a TPE1 of several values) together with a bare space.
QStringList artistsOf(const TagLib::Tag* tag) {
    TagLib::StringList values;
    if (const auto* xiph = dynamic_cast<const TagLib::Ogg::XiphComment*>(tag)) {
        const TagLib::Ogg::FieldListMap& fields = xiph->fieldListMap();
        if (const auto found = fields.find("ARTIST"); found != fields.end())
            values = found->second;
    } else if (const auto* id3 = dynamic_cast<const TagLib::ID3v2::Tag*>(tag)) {
        const TagLib::ID3v2::FrameList& frames = id3->frameListMap()["TPE1"];
        if (!frames.isEmpty())
            if (const auto* text =
                    dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front()))
                values = text->fieldList();
    } else if (const auto* mp4 = dynamic_cast<const TagLib::MP4::Tag*>(tag)) {
        values = mp4->item("\251ART").toStringList();
    } else if (const auto* ape = dynamic_cast<const TagLib::APE::Tag*>(tag)) {
        const TagLib::APE::ItemListMap& items = ape->itemListMap();
        if (const auto found = items.find("ARTIST"); found != items.end())
            values = found->second.values();
    }
    QStringList names;
    for (const TagLib::String& value : values) {
        QString name = fromTagLib(value).trimmed();
        name.remove(QChar(u'\0'));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// The artists a tag names, joined as tag editors show them ("A; B"): TagLib's artist() runs
// several ARTIST fields (or a TPE1 of several values) together with a bare space.
QString firstArtists(const std::vector<TagLib::Tag*>& tags) {
    for (const TagLib::Tag* tag : tags) {
        if (const QStringList names = artistsOf(tag); !names.isEmpty())
            return names.join(QStringLiteral("; "));
        QString joined = fromTagLib(tag->artist()).trimmed();
        joined.remove(QChar(u'\0'));
        if (!joined.isEmpty())
            return joined;
    }
    return {};
}

// Field by field: the richest tag that has it; empty where none has.
SongTag foundTag(const std::vector<TagLib::Tag*>& tags) {
    SongTag found;
    found.title = firstOf(tags, &TagLib::Tag::title);
    found.artist = firstArtists(tags);
    found.album = firstOf(tags, &TagLib::Tag::album);
    found.comment = firstOf(tags, &TagLib::Tag::comment);
    found.genre = firstOf(tags, &TagLib::Tag::genre);
    if (const unsigned year = firstNumber(tags, &TagLib::Tag::year))
        found.year = QString::number(year);
    if (const unsigned track = firstNumber(tags, &TagLib::Tag::track))
        found.track = QString::number(track);
    return found;
}

// Multiline matching lets ^ match at the start of every line, so one line such as "[01:23.45]
// text" anywhere in the text makes all of it timed.
bool looksTimed(const QString& text) {
    static const QRegularExpression timeTag(QStringLiteral("^\\s*\\[\\d+:\\d\\d([.:]\\d+)?\\]"),
                                            QRegularExpression::MultilineOption);
    return timeTag.match(text).hasMatch();
}

// Text that is only whitespace counts as no lyrics at all.
EmbeddedLyrics lyricsOfText(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    return {looksTimed(text) ? LyricsKind::Timed : LyricsKind::Plain, text};
}

// Lyrics carried in a tag are capped as a lyrics file is (2 MB): a song of 200 MB of "lyrics" is
// no song with lyrics, and they are never converted, parsed or shown.
constexpr unsigned kMostCarriedLyricsChars = 1024 * 1024;

// The length is checked before conversion, so an oversized text is never converted.
EmbeddedLyrics lyricsOfTagText(const TagLib::String& text) {
    if (text.size() > kMostCarriedLyricsChars)
        return {};
    return lyricsOfText(fromTagLib(text));
}

// Order of choice: the first timed USLT frame wins outright. Failing that, SYLT frames with
// millisecond times, turned into LRC text by source.linesAsLrc. Failing that, the first plain USLT
// frame.
EmbeddedLyrics id3v2Lyrics(TagLib::ID3v2::Tag& tag, const TagSource& source) {
    EmbeddedLyrics plain;
    for (const TagLib::ID3v2::Frame* frame : tag.frameListMap()["USLT"]) {
        const auto* uslt = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame);
        if (!uslt)
            continue;
        EmbeddedLyrics lyrics = lyricsOfTagText(uslt->text());
        if (lyrics.kind == LyricsKind::Timed)
            return lyrics;
        if (plain.kind == LyricsKind::None)
            plain = std::move(lyrics);
    }
    for (const TagLib::ID3v2::Frame* frame : tag.frameListMap()["SYLT"]) {
        const auto* sylt = dynamic_cast<const TagLib::ID3v2::SynchronizedLyricsFrame*>(frame);
        // Times counted in MPEG frames would need the frame length: such lyrics are left alone.
        if (!sylt || sylt->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds)
            continue;
        QList<std::pair<qint64, QString>> lines;
        unsigned chars = 0;
        for (const auto& line : sylt->synchedText()) {
            // The budget counts each line's text plus one character for its line break. Once it
            // overflows, the SYLT frame is dropped and the plain lyrics found so far are returned.
            chars += line.text.size() + 1;
            if (chars > kMostCarriedLyricsChars)
                return plain;
            lines.append({static_cast<qint64>(line.time), fromTagLib(line.text)});
        }
        if (!lines.isEmpty())
            return {LyricsKind::Timed, source.linesAsLrc(lines)};
    }
    return plain;
}

// LYRICS is tried before UNSYNCEDLYRICS, and only the first value of each is read.
EmbeddedLyrics xiphLyrics(const TagLib::Ogg::XiphComment& comment) {
    const TagLib::Ogg::FieldListMap& fields = comment.fieldListMap();
    for (const char* key : {"LYRICS", "UNSYNCEDLYRICS"}) {
        const auto found = fields.find(key);
        if (found != fields.end() && !found->second.isEmpty()) {
            if (EmbeddedLyrics lyrics = lyricsOfTagText(found->second.front());
                lyrics.kind != LyricsKind::None)
                return lyrics;
        }
    }
    return {};
}

// The first source that yields lyrics wins: the first ID3v2 tag, the second ID3v2 tag, the Xiph
// comment, MP4, then APE. Plain lyrics in the first ID3v2 tag therefore win over timed lyrics in
// any later source.
EmbeddedLyrics embeddedLyrics(const Opened& o, const TagSource& source) {
    EmbeddedLyrics lyrics;
    for (TagLib::ID3v2::Tag* tag : {o.id3v2, o.secondId3v2}) {
        if (tag && lyrics.kind == LyricsKind::None)
            lyrics = id3v2Lyrics(*tag, source);
    }
    if (lyrics.kind == LyricsKind::None && o.xiph)
        lyrics = xiphLyrics(*o.xiph);
    if (lyrics.kind == LyricsKind::None && o.mp4) {
        const TagLib::StringList text = o.mp4->item("\251lyr").toStringList();
        if (!text.isEmpty())
            lyrics = lyricsOfTagText(text.front());
    }
    if (lyrics.kind == LyricsKind::None && o.ape) {
        const auto& items = o.ape->itemListMap();
        if (const auto found = items.find("LYRICS"); found != items.end())
            lyrics = lyricsOfTagText(found->second.toString());
    }
    return lyrics;
}

QByteArray bytesOf(const TagLib::ByteVector& data) {
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

// The front cover where the tag says which picture that is, else the first picture.
QByteArray embeddedCover(const Opened& o) {
    for (TagLib::ID3v2::Tag* tag : {o.id3v2, o.secondId3v2}) {
        if (!tag)
            continue;
        QByteArray first;
        for (const TagLib::ID3v2::Frame* frame : tag->frameListMap()["APIC"]) {
            const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
            if (!picture || picture->picture().isEmpty())
                continue;
            if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
                return bytesOf(picture->picture());
            if (first.isEmpty())
                first = bytesOf(picture->picture());
        }
        if (!first.isEmpty())
            return first;
    }
    const auto fromPictures = [](const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
        QByteArray first;
        for (const TagLib::FLAC::Picture* picture : pictures) {
            if (picture->data().isEmpty())
                continue;
            if (picture->type() == TagLib::FLAC::Picture::FrontCover)
                return bytesOf(picture->data());
            if (first.isEmpty())
                first = bytesOf(picture->data());
        }
        return first;
    };
    if (o.flac) {
        if (QByteArray cover = fromPictures(o.flac->pictureList()); !cover.isEmpty())
            return cover;
    }
    if (o.xiph) {
        if (QByteArray cover = fromPictures(o.xiph->pictureList()); !cover.isEmpty())
            return cover;
    }
    if (o.mp4) {
        for (const TagLib::MP4::CoverArt& art : o.mp4->item("covr").toCoverArtList()) {
            if (!art.data().isEmpty())
                return bytesOf(art.data());
        }
    }
    if (o.ape) {
        const auto& items = o.ape->itemListMap();
        if (const auto found = items.find("COVER ART (FRONT)"); found != items.end()) {
            // A file name, a NUL, then the picture.
            const QByteArray data = bytesOf(found->second.binaryData());
            // An item with no NUL gives no cover.
            if (const qsizetype nul = data.indexOf('\0'); nul >= 0)
                return data.mid(nul + 1);
        }
    }
    return {};
}

// The Latin-1 handler is installed before opening, because TagLib parses the ID3v2 frames as the
// file is opened. The stream lives on this stack frame, and the Opened that reads through it is
// destroyed before it.
TagFindings read(const TagSource& source) {
    installLatin1Handler(source.latin1Text);
    ViewStream stream(source.read, source.size);
    const Opened o = open(&stream, source.kind, (source.parts & WithLength) != 0, source.secondId3v2);
    TagFindings found;
    if (!o.file)
        return found;
    found.readable = true;
    found.tag = foundTag(o.tags);
    if (source.parts & WithLyrics)
        found.lyrics = embeddedLyrics(o, source);
    if (source.parts & WithCover)
        found.cover = embeddedCover(o);
    if (source.parts & WithLength) {
        // TagLib measures no FLAC, Opus or AC-3 in MP4, nor an RF64 WAV: those have no length here
        // (the decoder counts theirs). A damaged Ogg page can end before the stream's pre-skip: no
        // length below nothing.
        const TagLib::AudioProperties* properties = o.file->audioProperties();
        // A sample rate of 0 marks properties TagLib could not measure, so no length is reported.
        // A negative length is raised to 0.
        if (properties && properties->sampleRate() > 0)
            found.lengthMs = std::max(0, properties->lengthInMilliseconds());
    }
    return found;
}

// read is the only entry this plugin's table holds.
const TagsPlugin kTable{read};

} // namespace
} // namespace lyalbum::player

extern "C" Q_DECL_EXPORT const void* lyalbumPluginTable(const char* stamp) {
    return lyalbum::plugins::tableFor(stamp, lyalbum::player::kTable);
}
