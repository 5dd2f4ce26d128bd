#include "PrefetchedPictures.h"

#include <QFileInfo>
#include <QStringList>

#include <chrono>

namespace lyalbum::ui {

namespace {

bool isFinished(const std::future<Result<imaging::DecodedPicture>>& decoded) {
    return decoded.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

void PrefetchedPictures::prefetch(const QString& path, QSize boxPixels, imaging::DecodeSizeFor sizeFor) {
    const QFileInfo file(path);
    if (!file.isFile() || boxPixels.isEmpty())
        return;
    for (const Entry& entry : entries_) {
        if (entry.path == path && entry.boxPixels == boxPixels && entry.fileSize == file.size() &&
            entry.modified == file.lastModified())
            return;
    }
    if (entries_.size() >= capacity_) {
        // Only a finished decode is dropped: dropping a running one would wait for it here.
        auto finished = std::find_if(entries_.begin(), entries_.end(),
                                     [](const Entry& entry) { return isFinished(entry.decoded); });
        if (finished == entries_.end())
            return;
        entries_.erase(finished);
    }
    entries_.push_back({path, boxPixels, file.size(), file.lastModified(),
                        std::async(std::launch::async, [path, sizeFor = std::move(sizeFor)] {
                            return imaging::decodePicture(path, sizeFor);
                        })});
}

std::optional<imaging::DecodedPicture> PrefetchedPictures::take(const QString& path, QSize boxPixels) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.path == path && entry.boxPixels == boxPixels;
    });
    if (found == entries_.end())
        return std::nullopt;
    Entry entry = std::move(*found);
    entries_.erase(found);
    const QFileInfo file(path);
    auto decoded = entry.decoded.get();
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
