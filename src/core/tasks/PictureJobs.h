#pragma once
// Decoding off the window's thread: work runs on Qt's shared thread pool (every core), the most
// urgent first (the shown picture, then the visible thumbnails, then what may be looked at next),
// and its answer comes back on the owner's thread. An owner that goes away takes its answers with
// it: its destructor skips its queued jobs and waits for the running ones.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace lyalbum::tasks {

class PictureJobs : public QObject {
    Q_OBJECT
public:
    enum class Priority { Later = 0, Prefetch = 1, Visible = 2, Shown = 3 };

    explicit PictureJobs(QObject* parent = nullptr);
    ~PictureJobs() override;
    PictureJobs(const PictureJobs&) = delete;
    PictureJobs& operator=(const PictureJobs&) = delete;

    // work runs on a worker and must touch values only, never a widget; done gets its answer on
    // this object's thread. A job whose work throws is answered with nothing.
    template <typename T> void run(Priority priority, std::function<T()> work, std::function<void(T)> done) {
        auto answer = std::make_shared<std::optional<T>>();
        start(
            priority, [answer, work = std::move(work)] { *answer = work(); },
            [answer, done = std::move(done)] {
                if (*answer)
                    done(std::move(**answer));
            });
    }

    // Jobs started whose answer has not been delivered yet.
    int unanswered() const { return unanswered_; }
    // Waits for every job and delivers the answers, also those of jobs that answers start (tests
    // and benchmarks).
    void settle();

private:
    struct Shared;
    void start(Priority priority, std::function<void()> work, std::function<void()> done);

    std::shared_ptr<Shared> shared_;
    int unanswered_ = 0;
};

} // namespace lyalbum::tasks
