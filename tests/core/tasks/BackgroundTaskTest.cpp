#include "core/tasks/BackgroundTask.h"
#include "core/tasks/PacedBatches.h"
#include "core/tasks/PictureJobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSignalSpy>

#include <gtest/gtest.h>

#if defined(Q_OS_LINUX)
#include <sched.h>
#endif

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

using namespace lyalbum::tasks;

namespace {

TEST(BackgroundTask, WorkRunsElsewhereAndWhatItPostsArrivesHereInOrderBeforeItsAnswer) {
    BackgroundTask task;
    QSignalSpy progressed(&task, &BackgroundTask::progressed);
    const auto owner = std::this_thread::get_id();
    std::vector<QString> seen;
    std::atomic<bool> workedElsewhere = false;
    std::binary_semaphore release(0);
    const bool started = task.run<int>(
        [&](TaskControl& control) {
            workedElsewhere = std::this_thread::get_id() != owner;
            release.acquire(); // the owner tries a second job meanwhile
            for (int i = 1; i <= 3; ++i) {
                control.progress(QStringLiteral("step %1").arg(i), i / 3.0);
                control.post([&seen, i] { seen.push_back(QString::number(i)); });
            }
            return 42;
        },
        [&](int answer) {
            EXPECT_EQ(std::this_thread::get_id(), owner);
            EXPECT_FALSE(task.busy()); // a done may start the next job
            seen.push_back(QStringLiteral("answer %1").arg(answer));
        });
    ASSERT_TRUE(started);
    EXPECT_TRUE(task.busy());
    EXPECT_FALSE(task.run([](TaskControl&) {}, [] {})); // one job at a time
    release.release();
    task.wait();
    EXPECT_TRUE(workedElsewhere);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                          QStringLiteral("answer 42")}));
    // Reports folded together still end with the newest.
    ASSERT_FALSE(progressed.isEmpty());
    EXPECT_LE(progressed.size(), 3);
    EXPECT_EQ(progressed.last().at(0).toString(), u"step 3");
    EXPECT_DOUBLE_EQ(progressed.last().at(1).toDouble(), 1.0);
    EXPECT_FALSE(task.busy());
}

TEST(BackgroundTask, StopIsSeenByTheJobAndAnOwnerThatGoesWaitsForItAndDropsTheAnswer) {
    std::atomic<bool> stopSeen = false;
    bool delivered = false;
    std::binary_semaphore running(0);
    {
        BackgroundTask task;
        task.run(
            [&](TaskControl& control) {
                running.release();
                while (!control.stopRequested())
                    std::this_thread::yield();
                stopSeen = true;
                control.post([&delivered] { delivered = true; });
            },
            [&delivered] { delivered = true; });
        running.acquire();
    }
    EXPECT_TRUE(stopSeen);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);

    // Asked to stop, a job still answers.
    BackgroundTask task;
    bool answered = false;
    task.run<bool>(
        [&](TaskControl& control) {
            running.release();
            while (!control.stopRequested())
                std::this_thread::yield();
            return true;
        },
        [&answered](bool stopped) { answered = stopped; });
    running.acquire();
    task.requestStop();
    task.wait();
    EXPECT_TRUE(answered);
}

// A job that hands rows over in paced batches waits for each to be taken in; waiting for the job
// from the owner's thread takes them in meanwhile instead of waiting for ever.
#if defined(Q_OS_LINUX)
// Every thread of the process on one core, while it lives: a worker that wakes the owner is then
// likely to be put aside right after, before its next step.
class OneCore {
public:
    OneCore() { pinAll(true); }
    ~OneCore() { pinAll(false); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    void pinAll(bool pin) {
        if (pin) {
            sched_getaffinity(0, sizeof(saved_), &saved_);
            CPU_ZERO(&one_);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &saved_)) {
                    CPU_SET(cpu, &one_);
                    break;
                }
            }
        }
        for (const QString& tid :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(tid.toInt(), sizeof(cpu_set_t), pin ? &one_ : &saved_);
    }
    cpu_set_t saved_{};
    cpu_set_t one_{};
};
#endif

TEST(BackgroundTask, AnOwnerThatGoesWaitsAlsoForAJobItsLastAnswerStarted) {
#if !defined(Q_OS_LINUX)
    GTEST_SKIP() << "the threads are put on one core on Linux only";
#else
    // The answer of one job starts the next, and the owner goes at once: its destructor must wait
    // for the second job, which ends after it.
    const OneCore oneCore;
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> secondEnded = false;
        bool firstAnswered = false;
        {
            BackgroundTask task;
            task.run([](TaskControl&) {},
                     [&] {
                         firstAnswered = true;
                         task.run(
                             [&secondEnded](TaskControl&) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 secondEnded = true;
                             },
                             [] {});
                     });
            while (!firstAnswered)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ASSERT_TRUE(secondEnded) << "the owner went while a job ran (round " << round << ")";
    }
#endif
}

TEST(BackgroundTask, WaitingTakesInPacedBatchesAsTheyCome) {
    BackgroundTask task;
    std::vector<int> taken;
    ASSERT_TRUE(task.run(
        [&taken](TaskControl& control) {
            PacedBatches<int> rows(control, [&taken](const int& row) { taken.push_back(row); });
            for (int i = 0; i < 1000; ++i)
                rows.add(i);
            rows.send();
        },
        [] {}));
    task.wait();
    ASSERT_EQ(taken.size(), 1000u);
    EXPECT_EQ(taken.front(), 0);
    EXPECT_EQ(taken.back(), 999);
    EXPECT_FALSE(task.busy());
}

} // namespace

namespace {

// The nice value a job of that kind runs at, and of a thread the job starts.
std::pair<int, int> jobNice(WorkerLane lane) {
    BackgroundTask task(nullptr, lane);
    std::pair<int, int> seen{-100, -100};
    task.run<std::pair<int, int>>(
        [](TaskControl&) {
            int helperNice = -100;
            std::thread([&helperNice] { helperNice = currentThreadNice(); }).join();
            return std::pair{currentThreadNice(), helperNice};
        },
        [&seen](std::pair<int, int> nice) { seen = nice; });
    task.wait();
    return seen;
}

TEST(WorkerLanes, LongWorkRunsBelowTheDecodesOfWhatIsViewedWhichRunBelowTheWindow) {
#if !defined(Q_OS_LINUX)
    GTEST_SKIP() << "thread priorities are read on Linux only";
#endif
    const int window = currentThreadNice();
    if (window >= 10)
        GTEST_SKIP() << "the tests themselves run at a low priority: no lane can go below it";
    int decode = -100;
    {
        PictureJobs jobs;
        jobs.run<int>(
            PictureJobs::Priority::Shown, [] { return currentThreadNice(); },
            [&decode](int nice) { decode = nice; });
        jobs.settle();
    }
    const auto [viewing, viewingHelper] = jobNice(WorkerLane::Viewing);
    const auto [longWork, longWorkHelper] = jobNice(WorkerLane::LongWork);
    EXPECT_GT(decode, window);
    EXPECT_EQ(viewing, decode) << "opening and adding go beside the decodes";
    EXPECT_GT(longWork, decode) << "a make leaves the photo being looked at its share";
    EXPECT_EQ(longWorkHelper, longWork) << "the writer's helper threads stay in the make's lane";
    EXPECT_EQ(viewingHelper, viewing);
    // A lowered thread is not raised again: the viewing lane's jobs still run where they did.
    EXPECT_EQ(jobNice(WorkerLane::Viewing).first, viewing);
}

} // namespace
