#include "PictureJobs.h"

#include "WorkerPriority.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace lyalbum::tasks {

namespace {

// Not Qt's shared pool: the raster paint engine splits large fills over that one and waits for
// them, so a window painting while its threads decode would wait for a decode to finish.
QThreadPool& picturePool() {
    static QThreadPool pool;
    return pool;
}

} // namespace

struct PictureJobs::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    int unfinished = 0; // queued or running
    int running = 0;
    bool closed = false;
};

PictureJobs::PictureJobs(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {}

PictureJobs::~PictureJobs() {
    // Queued jobs see the flag and skip; a running one may still post to this object, so wait for it.
    std::unique_lock lock(shared_->mutex);
    shared_->closed = true;
    shared_->changed.wait(lock, [this] { return shared_->running == 0; });
}

void PictureJobs::start(Priority priority, std::function<void()> work, std::function<void()> done) {
    ++unanswered_;
    {
        const std::lock_guard lock(shared_->mutex);
        ++shared_->unfinished;
    }
    picturePool().start(
        [shared = shared_, owner = this, work = std::move(work), done = std::move(done)]() mutable {
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->closed) {
                    --shared->unfinished;
                    shared->changed.notify_all();
                    return;
                }
                ++shared->running;
            }
            yieldToTheWindow(WorkerLane::Viewing);
            try {
                work();
            } catch (...) {
                // Answered with nothing: done sees no answer.
            }
            // The owner is alive here: its destructor waits while this job counts as running.
            QMetaObject::invokeMethod(
                owner,
                [owner, done = std::move(done)] {
                    --owner->unanswered_;
                    done();
                },
                Qt::QueuedConnection);
            const std::lock_guard lock(shared->mutex);
            --shared->running;
            --shared->unfinished;
            shared->changed.notify_all();
        },
        static_cast<int>(priority));
}

void PictureJobs::settle() {
    while (unanswered_ > 0) {
        {
            std::unique_lock lock(shared_->mutex);
            shared_->changed.wait(lock, [this] { return shared_->unfinished == 0; });
        }
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

} // namespace lyalbum::tasks
