#pragma once
// Photos decoded off the window's thread: the shown photo when it is not ready yet (the viewer
// draws it when it arrives), and while one is shown its neighbours in the order the user steps
// (the slideshow's next, the previous for ←), decoded at the size they will be shown at, so that
// the step only draws them. At most a few are kept; a file changed since (its size or time) is
// decoded anew.

#include "core/imaging/PictureDecode.h"
#include "core/tasks/PictureJobs.h"

#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace lyalbum::ui {

class PrefetchedPictures : public QObject {
    Q_OBJECT
public:
    explicit PrefetchedPictures(std::size_t capacity = 3, QObject* parent = nullptr);
    ~PrefetchedPictures() override; // waits for decodes still running
    PrefetchedPictures(const PrefetchedPictures&) = delete;
    PrefetchedPictures& operator=(const PrefetchedPictures&) = delete;

    // Starts decoding the photo at path for a box of boxPixels (device pixels); sizeFor runs on
    // the worker and must only compute. decoded() tells when it is ready. False when the store is
    // full of decodes still running (nothing started); true when it is there already.
    bool prefetch(const QString& path, QSize boxPixels, imaging::DecodeSizeFor sizeFor,
                  tasks::PictureJobs::Priority priority = tasks::PictureJobs::Priority::Prefetch);
    // The same for a photo of an album from its bytes (decrypted already: they stay in memory),
    // known by workset::albumMemberKey; the album file changed since makes it stale.
    bool prefetchMember(const QString& albumPath, int ordinal, const QByteArray& bytes, QSize boxPixels,
                        imaging::DecodeSizeFor sizeFor,
                        tasks::PictureJobs::Priority priority = tasks::PictureJobs::Priority::Prefetch);

    // Whether the photo (a path or a member key) for that box has been asked for; whether it has
    // been decoded and waits to be taken.
    bool contains(const QString& key, QSize boxPixels) const;
    bool isReady(const QString& key, QSize boxPixels) const;
    // At any size: a decode of key still running; the largest picture of key decoded, its file
    // unchanged since (kept, unlike take's).
    bool decoding(const QString& key) const;
    std::optional<imaging::DecodedPicture> peek(const QString& key) const;
    // The photo decoded for that box, waiting for it if it is still being decoded; nothing when it
    // was not asked for, or its file changed since. It stays in the store, the most recent, until
    // newer ones push it out.
    std::optional<imaging::DecodedPicture> take(const QString& key, QSize boxPixels);
    // The same with why it did not decode.
    std::optional<Result<imaging::DecodedPicture>> takeResult(const QString& key, QSize boxPixels);
    void clear() { entries_.clear(); }

    // What has been asked for and not taken yet, oldest first (for tests).
    QStringList pending() const;
    // Waits until every decode has finished and been told (tests, benchmarks).
    void settle() { jobs_.settle(); }

Q_SIGNALS:
    void decoded(const QString& key, QSize boxPixels);

private:
    struct Slot;
    struct Entry {
        QString key;  // the path of a file, workset::albumMemberKey of an album's photo
        QString path; // the file whose size and time make it stale
        QSize boxPixels;
        qint64 fileSize = 0;
        QDateTime modified;
        std::shared_ptr<Slot> slot; // filled by the worker
        bool taken = false;         // shown already; kept for a step back
    };
    static bool isFinished(const Entry& entry);
    bool start(const QString& key, const QString& path, QSize boxPixels,
               tasks::PictureJobs::Priority priority,
               std::function<Result<imaging::DecodedPicture>()> decode);

    std::size_t capacity_;
    std::deque<Entry> entries_;
    tasks::PictureJobs jobs_; // last: goes first, waiting for its workers
};

} // namespace lyalbum::ui
