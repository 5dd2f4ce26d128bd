/*
 * Checks how PictureJobs hands work off the owner's thread and brings answers back. Answers arrive
 * only when the owner's event loop runs, which settle() drives. An answer may start another job. A
 * job that throws gets no answer. When the owner is destroyed, its pending answers and unstarted
 * jobs go with it.
 */
#include "core/tasks/PictureJobs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace lyalbum::tasks;

namespace {

TEST(PictureJobs, AnswersArriveOnTheOwnersThreadAlsoOfJobsThatAnswersStart) {
    PictureJobs jobs;
    const auto owner = std::this_thread::get_id();
    std::vector<int> answers;
    // Starts true and is cleared if any work runs on the owner's thread, so work run inline fails
    // the test.
    bool workedElsewhere = true;
    for (int i = 1; i <= 4; ++i) {
        jobs.run<int>(
            PictureJobs::Priority::Visible,
            [i, owner, &workedElsewhere] {
                if (std::this_thread::get_id() == owner)
                    workedElsewhere = false;
                return i * 10;
            },
            [&, owner](int answer) {
                EXPECT_EQ(std::this_thread::get_id(), owner);
                answers.push_back(answer);
                // A fifth job is started from inside an answer, so settle() must keep going until
                // that one is delivered too.
                if (answer == 40) // one more, started by an answer
                    jobs.run<int>(
                        PictureJobs::Priority::Later, [] { return 50; },
                        [&answers](int last) { answers.push_back(last); });
            });
    }
    // Four are counted just after run(), because the fifth job does not exist until the answer for
    // 40 arrives.
    EXPECT_EQ(jobs.unanswered(), 4);
    EXPECT_TRUE(answers.empty()); // only the event loop delivers
    jobs.settle();
    EXPECT_EQ(jobs.unanswered(), 0);
    EXPECT_TRUE(workedElsewhere);
    // Sorted because jobs run in parallel and their answers may come back in any order.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<int>{10, 20, 30, 40, 50}));
}

TEST(PictureJobs, AnOwnerThatGoesTakesItsAnswersWithIt) {
    // The lambdas hold copies of these shared pointers, so the counters stay valid after jobs is
    // destroyed.
    auto delivered = std::make_shared<std::atomic<int>>(0);
    auto worked = std::make_shared<std::atomic<int>>(0);
    {
        PictureJobs jobs;
        // More than any machine's threads finish before the owner goes.
        for (int i = 0; i < 400; ++i) {
            jobs.run<int>(
                PictureJobs::Priority::Later,
                [worked] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return ++*worked;
                },
                [delivered](int) { ++*delivered; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
    } // waits for the running jobs; the queued ones never run
    // Read once the scope has closed; the later check that worked still equals this shows no
    // queued job started afterwards.
    const int workedWhenGone = *worked;
    EXPECT_LT(workedWhenGone, 400);
    // Events are processed before and after a pause so that any answer posted late would be
    // delivered and counted.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCoreApplication::processEvents();
    EXPECT_EQ(*delivered, 0);
    EXPECT_EQ(*worked, workedWhenGone);
}

TEST(PictureJobs, AJobThatThrowsIsAnsweredWithNothing) {
    PictureJobs jobs;
    bool answered = false;
    jobs.run<int>(
        PictureJobs::Priority::Shown, []() -> int { throw std::runtime_error("bad picture"); },
        [&answered](int) { answered = true; });
    // settle() must return even though no answer ever comes, and the failed job no longer counts
    // as unanswered.
    jobs.settle();
    EXPECT_FALSE(answered);
    EXPECT_EQ(jobs.unanswered(), 0);
}

} // namespace
