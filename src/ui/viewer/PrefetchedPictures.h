#pragma once
// Photos decoded before they are asked for: while one photo is shown, its neighbours in the order
// the user steps (the slideshow's next, the previous for ←) are decoded on other threads at the
// size they will be shown at, so that the step only draws them. At most a few are kept; a file
// changed since (its size or time) is decoded anew.

#include "core/imaging/PictureDecode.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <deque>
#include <future>
#include <optional>

namespace lyalbum::ui {

class PrefetchedPictures {
public:
    explicit PrefetchedPictures(std::size_t capacity = 3) : capacity_(capacity) {}
    ~PrefetchedPictures() = default; // waits for decodes still running
    PrefetchedPictures(const PrefetchedPictures&) = delete;
    PrefetchedPictures& operator=(const PrefetchedPictures&) = delete;

    // Starts decoding the photo at path for a box of boxPixels (device pixels); sizeFor runs on
    // the worker and must only compute. Nothing when it is already there or the store is full of
    // decodes still running.
    void prefetch(const QString& path, QSize boxPixels, imaging::DecodeSizeFor sizeFor);
    // The photo decoded for that box, waiting for it if it is still being decoded; nothing when it
    // was not asked for, or the file changed since.
    std::optional<imaging::DecodedPicture> take(const QString& path, QSize boxPixels);
    void clear() { entries_.clear(); }

    // What has been asked for and not taken yet, oldest first (for tests).
    QStringList pending() const;

private:
    struct Entry {
        QString path;
        QSize boxPixels;
        qint64 fileSize = 0;
        QDateTime modified;
        std::future<Result<imaging::DecodedPicture>> decoded;
    };

    std::size_t capacity_;
    std::deque<Entry> entries_;
};

} // namespace lyalbum::ui
