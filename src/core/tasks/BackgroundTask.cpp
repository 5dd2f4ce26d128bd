#include "BackgroundTask.h"

#include "WorkerPriority.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lyalbum::tasks {

namespace {

// Not Qt's shared pool, where the raster paint engine splits large fills and waits for them; nor
// the pictures' pool, whose decodes must not queue behind an album being made. One pool a lane: a
// thread lowered for long work cannot be raised again.
QThreadPool& taskPool(WorkerLane lane) {
    static QThreadPool viewing;
    static QThreadPool longWork;
    return lane == WorkerLane::LongWork ? longWork : viewing;
}

} // namespace

struct BackgroundTask::Shared final : TaskControl {
    explicit Shared(BackgroundTask* task) : owner(task) {}

    bool stopRequested() const override { return stop.load(std::memory_order_relaxed); }

    void progress(const QString& caption, double fraction) override {
        {
            const std::lock_guard lock(mutex);
            latestCaption = caption;
            latestFraction = fraction;
            if (progressPosted)
                return;
            progressPosted = true;
        }
        QMetaObject::invokeMethod(
            owner,
            [this] {
                QString shownCaption;
                double shownFraction = 0;
                {
                    const std::lock_guard lock(mutex);
                    progressPosted = false;
                    shownCaption = latestCaption;
                    shownFraction = latestFraction;
                }
                Q_EMIT owner->progressed(shownCaption, shownFraction);
            },
            Qt::QueuedConnection);
    }

    void post(std::function<void()> onOwner) override {
        QMetaObject::invokeMethod(owner, std::move(onOwner), Qt::QueuedConnection);
    }

    // The owner lives while a job runs: its destructor waits for running to come to 0. A count, not
    // a flag: a job that done starts is counted before the job that answered stops counting.
    // What the job posted to the owner goes with it.
    BackgroundTask* owner;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    bool progressPosted = false;
    QString latestCaption;
    double latestFraction = 0;
};

BackgroundTask::BackgroundTask(QObject* parent, WorkerLane lane)
    : QObject(parent), shared_(std::make_shared<Shared>(this)), lane_(lane) {}

BackgroundTask::~BackgroundTask() {
    shared_->stop = true;
    std::unique_lock lock(shared_->mutex);
    shared_->finished.wait(lock, [this] { return shared_->running == 0; });
}

bool BackgroundTask::start(std::function<void(TaskControl&)> work, std::function<void()> done) {
    if (busy_)
        return false;
    busy_ = true;
    shared_->stop = false;
    {
        const std::lock_guard lock(shared_->mutex);
        ++shared_->running;
    }
    taskPool(lane_).start(
        [shared = shared_, lane = lane_, work = std::move(work), done = std::move(done)]() mutable {
            yieldToTheWindow(lane);
            try {
                work(*shared);
            } catch (...) {
                // Answered with nothing: done sees no answer.
            }
            BackgroundTask* owner = shared->owner;
            QMetaObject::invokeMethod(
                owner,
                [owner, done = std::move(done)] {
                    owner->busy_ = false;
                    done();
                },
                Qt::QueuedConnection);
            const std::lock_guard lock(shared->mutex);
            --shared->running;
            shared->finished.notify_all();
        });
    return true;
}

void BackgroundTask::requestStop() {
    shared_->stop = true;
}

void BackgroundTask::wait() {
    while (busy_) {
        // What the job posts is taken in meanwhile: a job may wait for its posts to be taken in.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::unique_lock lock(shared_->mutex);
        shared_->finished.wait_for(lock, std::chrono::milliseconds(1),
                                   [this] { return shared_->running == 0; });
    }
}

} // namespace lyalbum::tasks
