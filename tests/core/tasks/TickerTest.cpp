// The windows' timers: the program's ticker on a QTimer, and the manual one tests step.
#include "core/tasks/Ticker.h"
#include "ManualTicker.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace lyalbum::tasks {
namespace {

TEST(Tickers, TheProgramsTickerTicksOnItsIntervalUntilStopped) {
    const std::unique_ptr<Ticker> ticker = timerTickers()(20);
    EXPECT_EQ(ticker->interval(), 20);
    EXPECT_FALSE(ticker->isActive());
    int ticks = 0;
    ticker->onTick = [&ticks] { ++ticks; };

    QTest::qWait(60); // not started: nothing comes
    EXPECT_EQ(ticks, 0);

    QElapsedTimer clock;
    clock.start();
    ticker->start();
    EXPECT_TRUE(ticker->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, 5000));
    EXPECT_GE(clock.elapsed(), 3 * 20 - 5); // roughly one interval apart, never all at once

    ticker->stop();
    EXPECT_FALSE(ticker->isActive());
    const int stoppedAt = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, stoppedAt);
}

} // namespace
} // namespace lyalbum::tasks
