#pragma once
// Long work off the window's thread: one job at a time runs on a worker of the program's own pool
// (below the window's priority, so the window keeps painting and the song keeps playing), and its
// answer comes back on the owner's thread. The job reports progress and may post work to the
// owner; it checks the stop flag between steps. An owner that goes away asks its job to stop and
// waits for it; the answer is then dropped.

#include "WorkerPriority.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lyalbum::tasks {

// What a job is handed. Every function here may be called from the worker.
class TaskControl {
public:
    virtual ~TaskControl() = default;
    // The owner asked the job to stop: it should return soon, leaving nothing half done.
    virtual bool stopRequested() const = 0;
    // The latest progress reaches the owner as BackgroundTask::progressed; reports faster than the
    // owner takes them are folded into the newest.
    virtual void progress(const QString& caption, double fraction) = 0;
    // Runs onOwner on the owner's thread, in the order posted, before the job's answer.
    virtual void post(std::function<void()> onOwner) = 0;
};

class BackgroundTask : public QObject {
    Q_OBJECT
public:
    // The lane says what the job yields to: long work (making, editing, extracting) runs below the
    // decodes of the photos being looked at; what the user waits to see runs beside them.
    explicit BackgroundTask(QObject* parent = nullptr, WorkerLane lane = WorkerLane::Viewing);
    ~BackgroundTask() override;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // work runs on a worker and touches values only, never a widget; done gets its answer on this
    // object's thread. One job at a time: false (and nothing runs) while one is unanswered.
    template <typename T> bool run(std::function<T(TaskControl&)> work, std::function<void(T)> done) {
        auto answer = std::make_shared<std::optional<T>>();
        return start(
            [answer, work = std::move(work)](TaskControl& control) { answer->emplace(work(control)); },
            [answer, done = std::move(done)] {
                if (*answer)
                    done(std::move(**answer));
            });
    }
    bool run(std::function<void(TaskControl&)> work, std::function<void()> done) {
        return start(std::move(work), std::move(done));
    }

    // A job was started whose answer has not been delivered yet.
    bool busy() const { return busy_; }
    // Asks the running job to stop; its answer still comes.
    void requestStop();
    // Waits for the job and delivers what it posted and its answer here and now (the exit path,
    // tests and benchmarks).
    void wait();

Q_SIGNALS:
    void progressed(const QString& caption, double fraction);

private:
    struct Shared;
    bool start(std::function<void(TaskControl&)> work, std::function<void()> done);

    std::shared_ptr<Shared> shared_;
    WorkerLane lane_;
    bool busy_ = false;
};

} // namespace lyalbum::tasks
