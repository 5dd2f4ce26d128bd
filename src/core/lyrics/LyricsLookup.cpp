#include "LyricsLookup.h"

#include "core/common/SaveFile.h"
#include "core/names/SongNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

namespace lyalbum::lyrics {
namespace {

bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

QString withoutExtension(QStringView path) {
    return names::songStem(path);
}

bool isNewer(const QString& path, const QString& than) {
    return QFileInfo(path).lastModified() > QFileInfo(than).lastModified();
}

using FileTime = std::filesystem::file_time_type;

// A folder's time read within two seconds of its change is not trusted later, as a coarse clock
// (FAT keeps two seconds) may not show a change made in the same tick.
constexpr std::chrono::seconds kCoarseClock{2};

// The folder's last change, without the conversion to local time a QDateTime costs (asked twice a
// second); nothing when it cannot be read.
std::optional<FileTime> changedAt(const QString& folder) {
#ifdef Q_OS_WIN
    const std::filesystem::path path(folder.toStdWString());
#else
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
#endif
    std::error_code error;
    const FileTime changed = std::filesystem::last_write_time(path, error);
    return error ? std::nullopt : std::optional<FileTime>(changed);
}

// A folder's file names by their case-folded form (the first in name order), listed again only
// when the folder changed: a song without lyrics looks twice a second, and music folders are
// large.
class FolderNames {
public:
    std::optional<QString> find(const QDir& folder, const QString& name) {
        const QString path = folder.absolutePath();
        const std::optional<FileTime> changed = changedAt(path);
        const std::lock_guard lock(mutex_);
        auto cached = std::find_if(listings_.begin(), listings_.end(),
                                   [&](const Listing& listing) { return listing.folder == path; });
        if (cached == listings_.end() || !cached->trusted || cached->changed != changed || !changed) {
            if (cached == listings_.end()) {
                if (listings_.size() >= kFolders)
                    listings_.erase(listings_.begin());
                cached = listings_.insert(listings_.end(), Listing{path, {}, {}, false});
            }
            const FileTime listedAt = FileTime::clock::now();
            cached->changed = changed;
            cached->trusted = changed && listedAt - *changed > kCoarseClock;
            cached->names.clear();
            for (const QString& candidate : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
                const QString folded = candidate.toCaseFolded();
                if (!cached->names.contains(folded))
                    cached->names.insert(folded, candidate);
            }
        }
        const auto found = cached->names.constFind(name.toCaseFolded());
        if (found == cached->names.cend())
            return std::nullopt;
        return folder.filePath(*found);
    }

private:
    static constexpr std::size_t kFolders = 4;
    struct Listing {
        QString folder;
        std::optional<FileTime> changed;
        QHash<QString, QString> names;
        bool trusted;
    };
    std::mutex mutex_;
    std::vector<Listing> listings_;
};

QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/'));
}

// Answers of lookups, each with the times of the two folders it looked in: while both keep their
// times the answer stands, as a file made, renamed or removed changes its folder's time. A song
// without lyrics asks twice a second, the watcher every two seconds. FAT on Windows does not keep
// a folder's time up to date: there every lookup looks.
class Answers {
public:
    using Times = std::array<FileTime, 2>;
    using Answer = std::optional<QString>; // the file found, or none

    // The folders' times when both are known and older than a tick of a coarse clock.
    static std::optional<Times> trustedTimes(const QString& path1, const QString& path2) {
#ifdef Q_OS_WIN
        Q_UNUSED(path1);
        Q_UNUSED(path2);
        return std::nullopt;
#else
        const std::optional<FileTime> time1 = changedAt(folderOf(path1));
        const std::optional<FileTime> time2 = changedAt(folderOf(path2));
        const FileTime trustedBefore = FileTime::clock::now() - kCoarseClock;
        if (!time1 || !time2 || *time1 >= trustedBefore || *time2 >= trustedBefore)
            return std::nullopt;
        return Times{*time1, *time2};
#endif
    }

    std::optional<Answer> known(const QString& question, const std::optional<Times>& times) {
        if (!times)
            return std::nullopt;
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(answers_.begin(), answers_.end(), [&](const Kept& kept) {
            return kept.question == question && kept.times == *times;
        });
        return found == answers_.end() ? std::nullopt : std::optional<Answer>(found->answer);
    }

    // What a lookup found, with the folders' times read before it looked.
    void keep(const QString& question, const std::optional<Times>& times, const Answer& answer) {
        const std::lock_guard lock(mutex_);
        std::erase_if(answers_, [&](const Kept& kept) { return kept.question == question; });
        if (!times)
            return;
        if (answers_.size() >= kAnswers)
            answers_.erase(answers_.begin());
        answers_.push_back(Kept{question, *times, answer});
    }

private:
    static constexpr std::size_t kAnswers = 8;
    struct Kept {
        QString question;
        Times times;
        Answer answer;
    };
    std::mutex mutex_;
    std::vector<Kept> answers_;
};

Answers& answers() {
    static Answers all;
    return all;
}

// The lyrics file beside a song: its exact name, else the first whose name differs only in case
// (lyrics copied from elsewhere often come as "SONG.LRC" beside "Song.mp3").
std::optional<QString> besideFile(const QString& exactPath) {
    if (isFile(exactPath))
        return exactPath;
    static FolderNames folders;
    const QFileInfo exact(exactPath);
    return folders.find(exact.dir(), exact.fileName());
}

// The lookup itself, once the misses have not answered.
std::optional<QString> lookUpLyricsIn(const LyricsPlaces& places) {
    const std::optional<QString> beside = besideFile(places.beside);
    // A file beside that is newer than the library's copy was corrected since: it replaces the
    // copy whole, so a reader never meets half of the new lyrics.
    bool copied = false;
    if (beside && (!QFileInfo::exists(places.library) || isNewer(*beside, places.library))) {
        QFile file(*beside);
        copied = file.open(QIODevice::ReadOnly) &&
                 writeFileAtomically(places.library, file.readAll(), AtLink::Refuse);
    }
    if (isFile(places.library) && (copied || !beside || !isNewer(*beside, places.library)))
        return places.library;
    // A library that refuses the copy must not cost the song its lyrics, nor its corrections.
    return beside;
}

} // namespace

QString songNameKey(QStringView songPath) {
    return withoutExtension(songPath.mid(songPath.lastIndexOf(u'/') + 1));
}

LyricsPlaces lyricsPlaces(const QString& songPath, const QString& libraryFolder) {
    LyricsPlaces places;
    places.name = songNameKey(songPath);
    places.beside = withoutExtension(songPath) + QStringLiteral(".lrc");
    places.library = libraryFolder + places.name + QStringLiteral(".lrc");
    return places;
}

std::optional<QString> lookUpLyrics(const QString& songPath, const QString& libraryFolder) {
    const LyricsPlaces places = lyricsPlaces(songPath, libraryFolder);
    // Only a miss is kept: a file found beside may be corrected in place (its folder's time stays)
    // and must then replace the library's copy.
    const QString question = u"look up\n" + places.beside + u'\n' + places.library;
    const std::optional<Answers::Times> times = Answers::trustedTimes(places.beside, places.library);
    if (const auto known = answers().known(question, times); known && !*known)
        return std::nullopt;
    std::optional<QString> found = lookUpLyricsIn(places);
    answers().keep(question, found ? std::nullopt : times, std::nullopt);
    return found;
}

WatchResult watchLyrics(const WatchedSong& song, QStringView runStamp, const QString& libraryFolder) {
    QString path = song.path;
    const QString extension = names::songExtension(path);
    const QString albumTail = runStamp + extension;
    if (!extension.isEmpty() && path.size() > 23 && path.endsWith(extension + albumTail))
        path.chop(albumTail.size());

    const QString& title = song.tag.title;
    const QString& artist = song.tag.artist;
    const bool noTitle = title == u"?" || title.trimmed().isEmpty();
    WatchResult result;
    if (artist == u"?" || artist.isEmpty() || noTitle) {
        result.key = songNameKey(path);
    } else {
        result.key = artist + QStringLiteral(" - ") + title;
        for (const char16_t c : {u'/', u':', u'\\'})
            result.key.replace(QChar(c), u'_');
    }
    result.searchTooltip =
        QStringLiteral("在网上找《") + (noTitle ? result.key : title) + QStringLiteral("》歌词");

    const QString besidePath = withoutExtension(path) + QStringLiteral(".lrc");
    const QString libraryFile = libraryFolder + result.key + QStringLiteral(".lrc");
    const QString question = u"watch\n" + besidePath + u'\n' + libraryFile;
    const std::optional<Answers::Times> times = Answers::trustedTimes(besidePath, libraryFile);
    if (const auto known = answers().known(question, times)) {
        result.lyricsFile = *known;
        return result;
    }
    const std::optional<QString> beside = besideFile(besidePath);
    const QString file = beside ? *beside : libraryFile;
    if (isFile(file))
        result.lyricsFile = file;
    answers().keep(question, times, result.lyricsFile);
    return result;
}

QString songNameTooltip(const QString& songNameCaption) {
    return QStringLiteral("单击可快速定位歌曲") + songNameCaption;
}

QString lyricsBadgeTooltip() {
    return QStringLiteral("单击可快速复制歌词，CTRL+单击可快速复制带时间的歌词");
}

} // namespace lyalbum::lyrics
