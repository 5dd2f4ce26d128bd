#include "Id3v1.h"

#include "TextDecode.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace lyalbum::player {
namespace {

// The ID3v1 list with the Winamp extensions, spelled as the program has always shown them.
constexpr char kGenres[] =
    "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|Other|Pop|"
    "R&B|Rap|Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|Soundtrack|Euro-Techno|"
    "Ambient|Trip Hop|Vocal|Jazz+Funk|Fusion|Trance|Classical|Instrumental|Acid|House|Game|Sound Clip|"
    "Gospel|Noise|Alt. Rock|Bass|Soul|Punk|Space|Meditative|Instrumental Pop|Instrumental Rock|Ethnic|"
    "Gothic|Darkwave|Techno-Industrial|Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|"
    "Gangsta Rap|Top 40|Christian Rap|Pop/Punk|Jungle|Native American|Cabaret|New Wave|Phychedelic|"
    "Rave|Showtunes|Trailer|Lo-Fi|Tribal|Acid Punk|Acid Jazz|Polka|Retro|Musical|Rock & Roll|"
    "Hard Rock|Folk|Folk/Rock|National Folk|Swing|Fast-Fusion|Bebob|Latin|Revival|Celtic|Blue Grass|"
    "Avantegarde|Gothic Rock|Progressive Rock|Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|"
    "Chorus|Easy Listening|Acoustic|Humour|Speech|Chanson|Opera|Chamber Music|Sonata|Symphony|"
    "Booty Bass|Primus|Porn Groove|Satire|Slow Jam|Club|Tango|Samba|Folklore|Ballad|power Ballad|"
    "Rhythmic Soul|Freestyle|Duet|Punk Rock|Drum Solo|A Capella|Euro-House|Dance Hall|Goa|"
    "Drum & Bass|Club-House|Hardcore|Terror|indie|Brit Pop|Negerpunk|Polsk Punk|Beat|"
    "Christian Gangsta Rap|Heavy Metal|Black Metal|Crossover|Comteporary Christian|Christian Rock|"
    "Merengue|Salsa|Trash Metal|Anime|JPop|Synth Pop";

const QStringList& genres() {
    static const QStringList names = QString::fromLatin1(kGenres).split(u'|');
    return names;
}

bool isGbkLead(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x81 && b <= 0xFE;
}

// GBK when the whole field is GBK, or when taggers cut it inside its last character: the rest is
// GBK with Chinese in it. Anything else was written as Latin-1.
QString decodeField(QByteArrayView bytes) {
    if (std::optional<QString> gbk = decodeGbk(bytes))
        return *std::move(gbk);
    if (!bytes.isEmpty() && isGbkLead(bytes.back())) {
        const QByteArrayView rest = bytes.chopped(1);
        const bool doubleByte = std::any_of(rest.begin(), rest.end(), isGbkLead);
        if (std::optional<QString> gbk = decodeGbk(rest); gbk && doubleByte)
            return *std::move(gbk);
    }
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// Blanks at both ends go first, then every NUL: a title padded "Song  \0\0…" keeps its blanks.
QString field(QByteArrayView bytes) {
    QString text = decodeField(bytes);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    text = text.sliced(begin, end - begin);
    text.remove(QChar(u'\0'));
    return text;
}

QString nameOrQuestionMark(QString text) {
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

QString genreName(int index) {
    return index >= 0 && index < genres().size() ? genres()[index] : QString();
}

Id3v1Tag parseId3v1(QByteArrayView block) {
    Id3v1Tag tag;
    if (block.size() != kId3v1Size || !block.startsWith("TAG"))
        return tag;
    tag.title = nameOrQuestionMark(field(block.sliced(3, 30)));
    tag.artist = nameOrQuestionMark(field(block.sliced(33, 30)));
    tag.album = field(block.sliced(63, 30));
    tag.year = field(block.sliced(93, 4));
    tag.comment = field(block.sliced(97, 30));
    tag.genre = genreName(static_cast<unsigned char>(block[127]));
    return tag;
}

Id3v1Tag readId3v1(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    // Only a regular file has an end to read: a device or a pipe would block or never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() < kId3v1Size)
        return {};
    if (!file.seek(file.size() - kId3v1Size))
        return {};
    return parseId3v1(file.read(kId3v1Size));
}

} // namespace lyalbum::player
