#include "core/tasks/BackgroundTask.h"
#include "core/tasks/PacedBatches.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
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
