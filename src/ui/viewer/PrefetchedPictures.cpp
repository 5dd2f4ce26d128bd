/*
 * Keeps a small queue of picture decodes, each an Entry whose shared Slot a worker fills under the
 * slot's mutex and announces through its condition variable. prefetch and prefetchMember both go
 * through start, which rejects a missing file or empty box, reuses an entry of the same key, box,
 * file size and time, drops the oldest finished entry when full, and queues the decode on jobs_.
 * isReady, decoding, peek and contains only look. takeResult blocks on the slot, drops entries
 * whose file changed, and moves the entry it returns to the back of the queue.
 */
#include "PrefetchedPictures.h"

#include "core/workset/ItemText.h"

#include <QFileInfo>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace lyalbum::ui {

// Shared by the entry and the worker's lambda, so the worker can still write it after the entry
// has left the deque. decoded stays empty until the decode ends and is then set once, under mutex.
struct PrefetchedPictures::Slot {
    std::mutex mutex;
    std::condition_variable filled;
    std::optional<Result<imaging::DecodedPicture>> decoded;
};

PrefetchedPictures::PrefetchedPictures(std::size_t capacity, QObject* parent)
    : QObject(parent), capacity_(capacity) {}

PrefetchedPictures::~PrefetchedPictures() = default;

bool PrefetchedPictures::isFinished(const Entry& entry) {
    // The lock is needed because the worker sets decoded on another thread; a set optional counts
    // as finished whether the decode succeeded or failed.
    const std::lock_guard lock(entry.slot->mutex);
    return entry.slot->decoded.has_value();
}

bool PrefetchedPictures::prefetch(const QString& path, QSize boxPixels, imaging::DecodeSizeFor sizeFor,
                                  tasks::PictureJobs::Priority priority) {
    return start(path, path, boxPixels, priority,
                 [path, sizeFor = std::move(sizeFor)] { return imaging::decodePicture(path, sizeFor); });
}

bool PrefetchedPictures::prefetchMember(const QString& albumPath, int ordinal, const QByteArray& bytes,
                                        QSize boxPixels, imaging::DecodeSizeFor sizeFor,
                                        tasks::PictureJobs::Priority priority) {
    return start(workset::albumMemberKey(albumPath, ordinal), albumPath, boxPixels, priority,
                 [bytes, sizeFor = std::move(sizeFor)] { return imaging::decodePicture(bytes, sizeFor); });
}

bool PrefetchedPictures::start(const QString& key, const QString& path, QSize boxPixels,
                               tasks::PictureJobs::Priority priority,
                               std::function<Result<imaging::DecodedPicture>()> decode) {
    // For an album member path is the album file, so a changed album makes all its members'
    // entries stale.
    const QFileInfo file(path);
    if (!file.isFile() || boxPixels.isEmpty())
        return false;
    // A repeated request starts nothing and reports true; a file whose size or time changed
    // matches no entry, so a fresh one is added beside the stale one.
    for (const Entry& entry : entries_) {
        if (entry.key == key && entry.boxPixels == boxPixels && entry.fileSize == file.size() &&
            entry.modified == file.lastModified())
            return true;
    }
    // find_if runs from the front, the oldest, and taken entries were moved to the back, so shown
    // photos are dropped last. With capacity 3 and three decodes still running, a fourth request
    // returns false and starts nothing.
    if (entries_.size() >= capacity_) {
        // Only a finished decode is dropped: a running one is still wanted by someone.
        const auto finished = std::find_if(entries_.begin(), entries_.end(), &isFinished);
        if (finished == entries_.end())
            return false;
        entries_.erase(finished);
    }
    auto slot = std::make_shared<Slot>();
    entries_.push_back({key, path, boxPixels, file.size(), file.lastModified(), slot});
    // The worker fills the slot itself, so that take() can wait for it without the event loop.
    jobs_.run<bool>(
        priority,
        [slot, decode = std::move(decode)] {
            // The decode runs outside the lock, so isFinished and peek on the window's thread
            // never wait out a whole decode.
            auto decoded = decode();
            const std::lock_guard lock(slot->mutex);
            slot->decoded = std::move(decoded);
            slot->filled.notify_all();
            return true;
        },
        [this, key, boxPixels](bool) { Q_EMIT decoded(key, boxPixels); });
    return true;
}

bool PrefetchedPictures::isReady(const QString& key, QSize boxPixels) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.key == key && entry.boxPixels == boxPixels && isFinished(entry);
    });
}

bool PrefetchedPictures::decoding(const QString& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.key == key && !isFinished(entry); });
}

std::optional<imaging::DecodedPicture> PrefetchedPictures::peek(const QString& key) const {
    std::optional<imaging::DecodedPicture> largest;
    for (const Entry& entry : entries_) {
        // Failed decodes and entries whose file changed are skipped; of entries 800 and 1600
        // pixels wide the copy of the 1600 one is returned.
        if (entry.key != key || !isFinished(entry))
            continue;
        const QFileInfo file(entry.path);
        if (file.size() != entry.fileSize || file.lastModified() != entry.modified)
            continue;
        const std::lock_guard lock(entry.slot->mutex);
        const Result<imaging::DecodedPicture>& decoded = *entry.slot->decoded;
        if (decoded && (!largest || decoded->image.width() > largest->image.width()))
            largest = decoded.value();
    }
    return largest;
}

bool PrefetchedPictures::contains(const QString& key, QSize boxPixels) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.key == key && entry.boxPixels == boxPixels; });
}

std::optional<imaging::DecodedPicture> PrefetchedPictures::take(const QString& key, QSize boxPixels) {
    auto decoded = takeResult(key, boxPixels);
    // A key never asked for and a failed decode both give nothing here; takeResult tells them
    // apart.
    if (!decoded || !*decoded)
        return std::nullopt;
    return std::move(*decoded).value();
}

std::optional<Result<imaging::DecodedPicture>> PrefetchedPictures::takeResult(const QString& key,
                                                                              QSize boxPixels) {
    const auto matches = [&](const Entry& entry) { return entry.key == key && entry.boxPixels == boxPixels; };
    // The search restarts from the front after each erase, since erasing invalidates found; a
    // stale entry is dropped and the next one of the same key and box is tried.
    for (auto found = std::find_if(entries_.begin(), entries_.end(), matches); found != entries_.end();
         found = std::find_if(entries_.begin(), entries_.end(), matches)) {
        {
            std::unique_lock lock(found->slot->mutex);
            // Blocks the calling thread until the worker has filled the slot; the worker's
            // notify_all wakes it.
            found->slot->filled.wait(lock, [&found] { return found->slot->decoded.has_value(); });
        }
        const QFileInfo file(found->path);
        if (file.size() != found->fileSize || file.lastModified() != found->modified) {
            entries_.erase(found); // changed since: decoded anew when it is asked for
            continue;
        }
        // Kept as the most recently shown: a step back finds it without decoding it again.
        Entry entry = std::move(*found);
        entries_.erase(found);
        entry.taken = true;
        // Copied, not moved, so the entry kept at the back still holds the picture for peek and a
        // later take.
        auto decoded = *entry.slot->decoded;
        entries_.push_back(std::move(entry));
        return decoded;
    }
    return std::nullopt;
}

QStringList PrefetchedPictures::pending() const {
    // Keys in deque order, skipping entries already taken.
    QStringList paths;
    for (const Entry& entry : entries_) {
        if (!entry.taken)
            paths << entry.key;
    }
    return paths;
}

} // namespace lyalbum::ui
