#include "AlbumExtract.h"
#include "core/common/FileErrors.h"

#include "AlbumReader.h"

#include "core/common/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace lyalbum::album {
namespace {

QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool isTrailingTrimmed(QChar c) {
    return c == u'.' || c == u' ';
}

// Windows drops trailing dots and blanks, which would make "a." and "a" one file and "." a parent.
void replaceTrailingDotsAndBlanks(QString& name) {
    for (qsizetype i = name.size() - 1; i >= 0 && isTrailingTrimmed(name[i]); --i)
        name[i] = u'_';
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9: Windows opens the device whatever the extension.
bool isDeviceName(QStringView name) {
    QStringView stem = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    while (stem.endsWith(u' '))
        stem.chop(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem.compare(QLatin1StringView(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4 || stem[3] < u'1' || stem[3] > u'9')
        return false;
    const QStringView head = stem.first(3);
    return head.compare(u"COM", Qt::CaseInsensitive) == 0 || head.compare(u"LPT", Qt::CaseInsensitive) == 0;
}

qsizetype utf8Size(QStringView text) {
    return text.toUtf8().size();
}

// stem + tail within the byte limit: stem is cut at a character boundary, a surrogate pair whole.
QString fitted(QString stem, const QString& tail) {
    const qsizetype budget = kMaxFileNameBytes - utf8Size(tail);
    qsizetype size = utf8Size(stem);
    while (size > budget && !stem.isEmpty()) {
        const qsizetype width = stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1;
        size -= utf8Size(QStringView(stem).last(width));
        stem.chop(width);
    }
    QString name = stem + tail;
    replaceTrailingDotsAndBlanks(name); // a cut may end the name in a dot or a blank
    return name;
}

// The name with suffix before its extension, fitted to the byte limit. An extension too long to
// leave room for a few characters of the stem counts as part of the stem.
QString withSuffix(const QString& name, const QString& suffix) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || utf8Size(QStringView(name).mid(dot)) + utf8Size(suffix) > kMaxFileNameBytes - 16)
        return fitted(name, suffix);
    return fitted(name.left(dot), suffix + name.mid(dot));
}

} // namespace

QString safeMemberFileName(QStringView memberName) {
    QString name = memberName.toString();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u":/\\<>\"|?*").contains(c))
            c = u'_';
    }
    replaceTrailingDotsAndBlanks(name);
    if (name.isEmpty() || isDeviceName(name))
        name.prepend(u'_');
    if (utf8Size(name) <= kMaxFileNameBytes)
        return name;
    return withSuffix(name, QString());
}

QString numberedFileName(const QString& safeName, int number) {
    return withSuffix(safeName, QStringLiteral("(%1)").arg(number));
}

QStringList extractionNames(const QStringList& memberNames, bool foldCase) {
    const auto key = [foldCase](const QString& name) { return foldCase ? name.toCaseFolded() : name; };
    QSet<QString> used;
    // The next suffix to try for each name, so that many members of one name take linear time.
    QHash<QString, int> nextNumber;
    QStringList names;
    names.reserve(memberNames.size());
    used.reserve(memberNames.size());
    for (const QString& memberName : memberNames) {
        const QString base = safeMemberFileName(memberName);
        const QString baseKey = key(base);
        int number = nextNumber.value(baseKey, 0);
        QString name = number == 0 ? base : numberedFileName(base, number);
        while (used.contains(key(name)))
            name = numberedFileName(base, ++number);
        nextNumber.insert(baseKey, number + 1);
        used.insert(key(name));
        names.append(name);
    }
    return names;
}

bool foldsCase(const QString& folder) {
    QTemporaryFile probe(withSlash(folder) + QStringLiteral(".lyalbum-case-probe-XXXXXX"));
    if (!probe.open())
        return false;
    const QFileInfo written(probe.fileName());
    return QFileInfo::exists(written.path() + u'/' + written.fileName().toUpper());
}

namespace {

Error cannotWrite(const QString& path, const QString& reason) {
    return {ErrorKind::Io, QStringLiteral("无法写入文件：%1（%2）").arg(path, reason)};
}

using Fill = std::function<Result<void>(QFileDevice&)>;

#ifdef Q_OS_UNIX
// The temporary files of the extractions under way now, for removeUnfinishedExtractions: a fixed
// table that a signal handler may read (no locks, no allocation). A slot holds one batch of files
// in one folder, named prefix & N & ".part" for N = first, first + 1, … up to those begun. A slot
// is claimed (1), filled, then published (2); freed (0) once every file of its batch is renamed
// or removed.
struct InFlightBatch {
    std::atomic<int> state{0};
    int folder = -1;
    char prefix[32] = {}; // ".lyalbum-PID-"
    quint32 first = 0;
    std::atomic<quint32> begun{0};
};
std::array<InFlightBatch, 64> inFlight;
// Set when the process is being ended: no temporary file is begun after it. Files being opened
// when it is set are counted, so the sweep waits for them instead of missing one that appears
// just after it on another thread.
std::atomic<bool> ending{false};
std::atomic<int> opening{0};

InFlightBatch* registerInFlight(int folder, const QByteArray& prefix, quint32 first) {
    if (prefix.size() >= qsizetype(sizeof(InFlightBatch::prefix)))
        return nullptr;
    for (InFlightBatch& slot : inFlight) {
        int free = 0;
        if (!slot.state.compare_exchange_strong(free, 1))
            continue;
        slot.folder = folder;
        std::memcpy(slot.prefix, prefix.constData(), size_t(prefix.size()) + 1);
        slot.first = first;
        slot.begun.store(0);
        slot.state.store(2);
        return &slot;
    }
    return nullptr; // more at once than the table holds: that one is only cleaned up next time
}

// prefix & number & ".part" into out, without allocating: for the signal handler too.
void temporaryName(const char* prefix, quint32 number, std::array<char, 64>& out) {
    size_t at = 0;
    for (; prefix[at] != 0; ++at)
        out[at] = prefix[at];
    char digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        out[at++] = digits[--count];
    for (const char c : {'.', 'p', 'a', 'r', 't', '\0'})
        out[at++] = c;
}

// The temporary files of extractions by processes that have ended (killed, or the machine lost
// power): ".lyalbum-PID-N.part" whose PID is gone. Those of a live process are left alone.
void removeStaleTemporaries(int folder, const QString& path) {
    const QStringList names =
        QDir(path).entryList({QStringLiteral(".lyalbum-*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QStringList parts = name.split(u'-');
        bool isNumber = false;
        const qint64 pid = parts.size() == 3 ? parts[1].toLongLong(&isNumber) : 0;
        if (!isNumber || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // alive, or not ours to ask about
        ::unlinkat(folder, QFile::encodeName(name).constData(), 0);
    }
}

// A folder held open while members are written into it: each file is made under a fresh name
// and renamed over its target relative to the open folder, so neither a link of the member's name
// nor a folder swapped for a link afterwards can send the bytes elsewhere.
class TargetFolder {
public:
    // followLink: the folder itself may be a link (a folder the user chose), else it must not be.
    static Result<TargetFolder> open(const QString& path, bool followLink) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
        if (fd < 0)
            return Error{ErrorKind::Io,
                         QStringLiteral("无法打开文件夹：%1（%2）").arg(path, fileErrorCause(errno))};
        removeStaleTemporaries(fd, path);
        return TargetFolder(fd, withSlash(path));
    }
    TargetFolder(TargetFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(other.path_) {}
    TargetFolder& operator=(TargetFolder&&) = delete;
    ~TargetFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    const QString& path() const { return path_; }
    int fd() const { return fd_; }

private:
    TargetFolder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    QString path_;
};

// Files written into a folder and put in place together: every one is written under a temporary
// name, then all are flushed to the disk at once, then renamed over their targets, then the folder
// is flushed. A crash on the way leaves under a target's name what was there before or the whole
// new file, never a part of one; one flush for all costs far less than one for each.
class FileBatch {
public:
    FileBatch(const TargetFolder& folder, qsizetype count)
        : folder_(folder), prefix_(".lyalbum-" + QByteArray::number(::getpid()) + '-'),
          entries_(static_cast<size_t>(count)) {
        static std::atomic<quint32> serial{0};
        first_ = serial.fetch_add(static_cast<quint32>(count));
        slot_ = registerInFlight(folder.fd(), prefix_, first_);
    }
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch() {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].staged)
                ::unlinkat(folder_.fd(), temporary(i).data(), 0);
        }
        if (slot_)
            slot_->state.store(0);
    }

    // Fills file i (0-based) that is to take name; files of different i may be written from
    // different threads at once. When fill fails, nothing stays behind.
    Result<void> write(qsizetype i, const QString& name, const Fill& fill) {
        Entry& entry = entries_[static_cast<size_t>(i)];
        entry.name = name;
        const auto temp = temporary(static_cast<size_t>(i));
        if (slot_) {
            opening.fetch_add(1);
            if (ending.load()) {
                opening.fetch_sub(1);
                return cannotWrite(target(entry), fileErrorCause(EINTR));
            }
            // Counted before the file exists, so a signal never misses it.
            const auto begun = static_cast<quint32>(i + 1);
            quint32 seen = slot_->begun.load();
            while (seen < begun && !slot_->begun.compare_exchange_weak(seen, begun)) {
            }
        }
        const int fd =
            ::openat(folder_.fd(), temp.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (slot_)
            opening.fetch_sub(1);
        if (fd < 0)
            return cannotWrite(target(entry), fileErrorCause(errno));
        auto dropTemporary = qScopeGuard([&] { ::unlinkat(folder_.fd(), temp.data(), 0); });
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return cannotWrite(target(entry), fileErrorCause(file));
        }
        const auto filled = fill(file);
        if (!filled)
            return filled.error();
        // A lone file is flushed while open; a batch is flushed whole in commit().
        if (entries_.size() == 1 && ::fdatasync(fd) != 0)
            return cannotWrite(target(entry), fileErrorCause(errno));
        file.close();
        dropTemporary.dismiss();
        entry.staged = true;
        return {};
    }

    // Puts every written file in place. For each file, its path or why it is not there; nothing
    // for a file never written.
    std::vector<std::optional<Result<QString>>> commit() {
        std::vector<std::optional<Result<QString>>> placed(entries_.size());
        if (const int flushed = flushStaged(); flushed != 0) {
            for (size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].staged)
                    placed[i] = cannotWrite(target(entries_[i]), fileErrorCause(flushed));
            }
            return placed;
        }
        bool renamed = false;
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            if (!entry.staged)
                continue;
            if (::renameat(folder_.fd(), temporary(i).data(), folder_.fd(),
                           QFile::encodeName(entry.name).constData()) != 0) {
                placed[i] = cannotWrite(target(entry), fileErrorCause(errno));
                continue;
            }
            entry.staged = false;
            renamed = true;
            placed[i] = target(entry);
        }
        // The new names last through a crash only once the folder is on the disk too. A lone file
        // (one member saved, or copied for making an album) is left to the file system's own
        // time, as it always was: one flush each for hundreds of them would cost seconds.
        if (renamed && entries_.size() > 1 && ::fsync(folder_.fd()) != 0) {
            const int cause = errno;
            for (size_t i = 0; i < entries_.size(); ++i) {
                if (placed[i] && placed[i]->ok())
                    placed[i] = cannotWrite(target(entries_[i]), fileErrorCause(cause));
            }
        }
        return placed;
    }

private:
    struct Entry {
        QString name;
        bool staged = false; // written whole under its temporary name, not renamed yet
    };

    std::array<char, 64> temporary(size_t i) const {
        std::array<char, 64> name{};
        temporaryName(prefix_.constData(), first_ + static_cast<quint32>(i), name);
        return name;
    }
    QString target(const Entry& entry) const { return folder_.path() + entry.name; }

    // errno of a failed flush of every staged file, 0 when all are on the disk.
    int flushStaged() const {
        const bool any =
            std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.staged; });
        if (!any || entries_.size() == 1)
            return 0; // a lone file was flushed in write()
#ifdef Q_OS_LINUX
        return ::syncfs(folder_.fd()) == 0 ? 0 : errno;
#else
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].staged)
                continue;
            const int fd = ::openat(folder_.fd(), temporary(i).data(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) {
                const int cause = errno;
                if (fd >= 0)
                    ::close(fd);
                return cause;
            }
            ::close(fd);
        }
        return 0;
#endif
    }

    const TargetFolder& folder_;
    QByteArray prefix_;
    quint32 first_ = 0;
    InFlightBatch* slot_ = nullptr;
    std::vector<Entry> entries_;
};
#else
class TargetFolder {
public:
    static Result<TargetFolder> open(const QString& path, bool) { return TargetFolder(withSlash(path)); }
    const QString& path() const { return path_; }

private:
    explicit TargetFolder(QString path) : path_(std::move(path)) {}
    QString path_;
};

// Without a folder handle each file is saved whole by QSaveFile (flushed, then renamed) as it is
// written; a link of the member's name is removed first, so QSaveFile (which writes through
// links) writes a file of its own.
class FileBatch {
public:
    FileBatch(const TargetFolder& folder, qsizetype count) : folder_(folder), placed_(size_t(count)) {}

    Result<void> write(qsizetype i, const QString& name, const Fill& fill) {
        const QString target = folder_.path() + name;
        if (QFileInfo(target).isSymLink() && !QFile::remove(target))
            return cannotWrite(target, QStringLiteral("无法替换同名的链接"));
        QSaveFile file(target);
        if (!openForSave(file))
            return cannotWrite(target, fileErrorCause(file));
        const auto filled = fill(file);
        if (!filled)
            return filled.error();
        if (!commitChecked(file))
            return cannotWrite(target, fileErrorCause(file));
        placed_[size_t(i)] = target;
        return {};
    }
    std::vector<std::optional<Result<QString>>> commit() { return std::move(placed_); }

private:
    const TargetFolder& folder_;
    std::vector<std::optional<Result<QString>>> placed_;
};
#endif

Result<void> writeMember(const QString& albumPath, const AlbumIndex& index, int ordinal, FileBatch& batch,
                         qsizetype i, const QString& name, const AlbumKey* key) {
    QFile album(albumPath);
    if (!album.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + albumPath};
    // Nothing is put in place unless every byte arrived and authenticated.
    return batch.write(i, name, [&](QFileDevice& target) -> Result<void> {
        const auto copied = copyMemberTo(album, index, ordinal, target, key);
        if (!copied)
            return copied.error();
        return {};
    });
}

// The folder the members of an album go into: parent & name, or name(1), name(2)… when a file or
// a link already holds the name.
Result<QString> makeAlbumFolder(const QString& parentFolder, const QString& albumPath) {
    const QString base = safeMemberFileName(QFileInfo(albumPath).fileName());
    QString folder = withSlash(parentFolder) + base;
    for (int n = 1;; ++n) {
        const QFileInfo info(folder);
        if (!info.isSymLink() && (!info.exists() || info.isDir()))
            break;
        folder = withSlash(parentFolder) + fitted(base, QStringLiteral("(%1)").arg(n));
    }
    if (!QDir().mkpath(folder))
        return Error{ErrorKind::Io, QStringLiteral("无法建立文件夹：") + folder};
    return folder;
}

} // namespace

Result<QString> extractMember(const QString& albumPath, const AlbumIndex& index, int ordinal,
                              const QString& folder, const AlbumKey* key) {
    if (ordinal < 1 || ordinal > index.members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(ordinal)};
    if (index.locked)
        return lockedAlbum();
    const auto target = TargetFolder::open(folder, true);
    if (!target)
        return target.error();
    FileBatch batch(target.value(), 1);
    const auto written = writeMember(albumPath, index, ordinal, batch, 0,
                                     safeMemberFileName(index.members[ordinal - 1].name), key);
    if (!written)
        return written.error();
    return *batch.commit().front();
}

Result<QString> extractMember(const QString& albumPath, int ordinal, const QString& folder,
                              const AlbumKey* key) {
    auto index = openAlbum(albumPath, key);
    if (!index)
        return index.error();
    return extractMember(albumPath, index.value(), ordinal, folder, key);
}

Result<ExtractAllReport> extractAll(const QString& albumPath, const QString& parentFolder,
                                    const AlbumKey* key) {
    auto index = openAlbum(albumPath, key);
    if (!index)
        return index.error();

    ExtractAllReport report;
    // The folder is named after the album file; when the album itself (or another file) holds that
    // name, as when extracting beside the album, the folder gets "(1)", "(2)"….
    const auto folder = makeAlbumFolder(parentFolder, albumPath);
    if (!folder)
        return folder.error();
    // The folder found is ours: had it been swapped for a link since, opening it fails.
    const auto target = TargetFolder::open(folder.value(), false);
    if (!target)
        return target.error();
    report.folder = target->path();

    // Names are settled first, in member order, so that "(1)" always goes to the later member.
    QStringList memberNames;
    memberNames.reserve(index->members.size());
    for (const Member& member : index->members)
        memberNames.append(member.name);
    const QStringList names = extractionNames(memberNames, foldsCase(report.folder));
    // Members go to separate files: copying (and decrypting) them side by side uses every core.
    // They take their names only once all are written and on the disk.
    const int count = static_cast<int>(index->members.size());
    FileBatch batch(target.value(), count);
    std::vector<Result<void>> written(static_cast<size_t>(count));
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int m = next++; m < count; m = next++)
            written[static_cast<size_t>(m)] =
                writeMember(albumPath, index.value(), m + 1, batch, m, names[m], key);
    };
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::future<void>> running;
    for (int w = 1; w < std::min(workers, count); ++w)
        running.push_back(std::async(std::launch::async, work));
    work();
    for (auto& worker : running)
        worker.get();
    const auto placed = batch.commit();

    for (int m = 0; m < count; ++m) {
        const auto i = static_cast<size_t>(m);
        const Error* failure = !written[i]        ? &written[i].error()
                               : !placed[i]->ok() ? &placed[i]->error()
                                                  : nullptr;
        if (!failure) {
            report.writtenPaths.append(placed[i]->value());
        } else {
            report.failedNames.append(index->members[m].name);
            report.damagedMember = report.damagedMember || failure->kind == ErrorKind::Damaged;
        }
    }
    return report;
}

void removeUnfinishedExtractions() {
#ifdef Q_OS_UNIX
    ending.store(true);
    // A file another thread is opening right now would appear after the sweep: waited for, a
    // little (an open that hangs must not keep the process from ending).
    for (int tries = 0; tries < 1000 && opening.load() != 0; ++tries) {
        const timespec pause{0, 100'000};
        ::nanosleep(&pause, nullptr);
    }
    for (InFlightBatch& slot : inFlight) {
        if (slot.state.load() != 2)
            continue;
        const quint32 begun = slot.begun.load();
        std::array<char, 64> name;
        for (quint32 i = 0; i < begun; ++i) {
            temporaryName(slot.prefix, slot.first + i, name);
            ::unlinkat(slot.folder, name.data(), 0);
        }
    }
#endif
}

} // namespace lyalbum::album
