#include "PrefetchedPictures.h"

#include <QFileInfo>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace lyalbum::ui {

struct PrefetchedPictures::Slot {
    std::mutex mutex;
    std::condition_variable filled;
    std::optional<Result<imaging::DecodedPicture>> decoded;
};

PrefetchedPictures::PrefetchedPictures(std::size_t capacity, QObject* parent)
    : QObject(parent), capacity_(capacity) {}

PrefetchedPictures::~PrefetchedPictures() = default;

bool PrefetchedPictures::isFinished(const Entry& entry) {
    const std::lock_guard lock(entry.slot->mutex);
    return entry.slot->decoded.has_value();
}

bool PrefetchedPictures::prefetch(const QString& path, QSize boxPixels, imaging::DecodeSizeFor sizeFor,
                                  PictureJobs::Priority priority) {
    const QFileInfo file(path);
    if (!file.isFile() || boxPixels.isEmpty())
        return false;
    for (const Entry& entry : entries_) {
        if (entry.path == path && entry.boxPixels == boxPixels && entry.fileSize == file.size() &&
            entry.modified == file.lastModified())
            return true;
    }
    if (entries_.size() >= capacity_) {
        // Only a finished decode is dropped: a running one is still wanted by someone.
        const auto finished = std::find_if(entries_.begin(), entries_.end(), &isFinished);
        if (finished == entries_.end())
            return false;
        entries_.erase(finished);
    }
    auto slot = std::make_shared<Slot>();
    entries_.push_back({path, boxPixels, file.size(), file.lastModified(), slot});
    // The worker fills the slot itself, so that take() can wait for it without the event loop.
    jobs_.run<bool>(
        priority,
        [slot, path, sizeFor = std::move(sizeFor)] {
            auto decoded = imaging::decodePicture(path, sizeFor);
            const std::lock_guard lock(slot->mutex);
            slot->decoded = std::move(decoded);
            slot->filled.notify_all();
            return true;
        },
        [this, path, boxPixels](bool) { Q_EMIT decoded(path, boxPixels); });
    return true;
}

bool PrefetchedPictures::isReady(const QString& path, QSize boxPixels) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.path == path && entry.boxPixels == boxPixels && isFinished(entry);
    });
}

std::optional<imaging::DecodedPicture> PrefetchedPictures::take(const QString& path, QSize boxPixels) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.path == path && entry.boxPixels == boxPixels;
    });
    if (found == entries_.end())
        return std::nullopt;
    Entry entry = std::move(*found);
    entries_.erase(found);
    std::unique_lock lock(entry.slot->mutex);
    entry.slot->filled.wait(lock, [&entry] { return entry.slot->decoded.has_value(); });
    auto decoded = std::move(*entry.slot->decoded);
    lock.unlock();
    const QFileInfo file(path);
    if (!decoded || file.size() != entry.fileSize || file.lastModified() != entry.modified)
        return std::nullopt;
    return std::move(decoded).value();
}

QStringList PrefetchedPictures::pending() const {
    QStringList paths;
    for (const Entry& entry : entries_)
        paths << entry.path;
    return paths;
}

} // namespace lyalbum::ui
