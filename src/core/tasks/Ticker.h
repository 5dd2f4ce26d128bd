#pragma once
// The timers of the windows behind a small interface: the program runs them on QTimer, tests step
// manual ones tick by tick instead of waiting.

#include <functional>
#include <memory>

class QTimer;

namespace lyalbum::tasks {

class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    // A running ticker ticks next after the new interval.
    virtual void setInterval(int intervalMs) = 0;

    // Called on every tick while active.
    std::function<void()> onTick;
};

// The program's ticker, on a QTimer of its own.
class TimerTicker : public Ticker {
public:
    explicit TimerTicker(int intervalMs);
    ~TimerTicker() override;
    void start() override;
    void stop() override;
    bool isActive() const override;
    int interval() const override;
    void setInterval(int intervalMs) override;

private:
    std::unique_ptr<QTimer> timer_;
};

// Makes the tickers of a window, given their interval in milliseconds.
using TickerFactory = std::function<std::unique_ptr<Ticker>(int intervalMs)>;
TickerFactory timerTickers();

} // namespace lyalbum::tasks
