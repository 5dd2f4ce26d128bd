/*
 * Writes and reads playlist files. Saving collects the working set's song rows that are on disk
 * and still regular files, joins them as UTF-8 with CR LF and hands the bytes to
 * writeFileAtomically. Reading decodes the bytes, splits lines, resolves each to a cleaned
 * absolute path and keeps it only when its name is a song, it has no line break and it is a
 * regular file. Rejected lines are counted in skipped, and reading stops at mostSongs.
 */
#include "Playlist.h"

#include "PlayOrder.h"
#include "TextDecode.h"
#include "core/common/SaveFile.h"
#include "core/names/SongNames.h"
#include "core/workset/AddablePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace lyalbum::player {
namespace {

QString decodeList(QByteArrayView bytes) {
    // A UTF-8 byte-order mark is dropped so it does not become part of the first path.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (auto text = decodeUtf8(bytes))
        return *text;
    if (auto text = decodeGb18030(bytes))
        return *text;
    // Both strict decoders failed; fromUtf8 substitutes invalid sequences, so some text always
    // comes back.
    return QString::fromUtf8(bytes.data(), bytes.size());
}

bool isM3u(const QString& path) {
    return path.endsWith(u".m3u", Qt::CaseInsensitive) || path.endsWith(u".m3u8", Qt::CaseInsensitive);
}

// The absolute path a line names, or empty when it names nothing we can use.
QString songPathOf(QString line, bool m3u, const QDir& listFolder) {
    if (m3u && line.startsWith(u"file:", Qt::CaseInsensitive))
        line = QUrl(line).toLocalFile();
    if (QDir::isRelativePath(line)) {
        // A lylst line is always absolute; only m3u lists name songs beside themselves.
        if (!m3u)
            return {};
        line = listFolder.filePath(line);
    }
    // cleanPath folds "." and ".." and repeated separators, so an m3u line "../a.mp3" becomes a
    // path in the list's parent folder.
    return QDir::cleanPath(line);
}

} // namespace

QString playlistFileFor(const QString& chosen) {
    const QString suffix = QString::fromUtf16(kPlaylistSuffix);
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}

QString oneKeyPlaylistPath(const QString& settingsFolder) {
    // The folder is joined as is, so it must end with "/".
    return settingsFolder + QStringLiteral(".一键清单.lylst");
}

QStringList playlistLines(const workset::WorkingSet& set) {
    QStringList lines;
    // Working-set items are numbered from 1 to count.
    for (int n = 1; n <= set.count(); ++n) {
        if (!names::isSongName(set.item(n).rowText) || set.isAlbumMember(n))
            continue;
        const QString path = set.filePath(n);
        // The file is checked at save time, so a song deleted since it was added is left out.
        if (QFileInfo(path).isFile())
            lines << path;
    }
    return lines;
}

SaveOutcome savePlaylist(const workset::WorkingSet& set, const QString& path) {
    // Only an empty set is refused; a set with no song on disk still writes an empty file.
    if (set.isEmpty())
        return SaveOutcome::NothingToSave;
    QByteArray bytes;
    for (const QString& line : playlistLines(set))
        bytes += line.toUtf8() + "\r\n";
    return writeFileAtomically(path, bytes) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

PlaylistRead parsePlaylist(QByteArrayView bytes, const QString& path, int mostSongs) {
    const bool m3u = isM3u(path);
    const QDir listFolder = QFileInfo(path).absoluteDir();
    PlaylistRead read;
    const QString text = decodeList(bytes);
    // Splitting on LF and then chopping CR reads both LF and CR LF files.
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || (m3u && line.startsWith(u'#')))
            continue;
        // The limit is checked before the line is examined, so cutShort means another non-blank
        // line followed, and lines after it are neither read nor counted.
        if (int(read.songs.size()) >= mostSongs) {
            read.cutShort = true;
            break;
        }
        const QString song = songPathOf(line.toString(), m3u, listFolder);
        // The name is looked at first: a list naming system files never has them opened.
        if (song.isEmpty() || !isSongRow(song) || workset::hasLineBreak(song)) {
            ++read.skipped;
            if (workset::hasLineBreak(song))
                read.lineBreakPaths.append(song);
            continue;
        }
        const QFileInfo file(song);
        if (!file.isFile()) {
            // A song that has gone since is no stranger: it is passed over without a word.
            if (file.exists() || file.isSymLink())
                ++read.skipped;
            continue;
        }
        // The cleaned path is absolute and holds a '/', so folder keeps its trailing slash and
        // name is the rest.
        const qsizetype slash = song.lastIndexOf(u'/');
        read.songs.push_back({song.left(slash + 1), song.mid(slash + 1)});
    }
    return read;
}

PlaylistRead readPlaylist(const QString& path, int mostSongs) {
    QFile file(path);
    // The size is checked before opening, so an oversized file is never read; each failure gives
    // an empty result with nothing counted.
    if (!QFileInfo(path).isFile() || file.size() > kMaxPlaylistBytes || !file.open(QIODevice::ReadOnly))
        return {};
    return parsePlaylist(file.readAll(), path, mostSongs);
}

} // namespace lyalbum::player
