#pragma once
// A ticker that ticks only when the test says so, in place of the timers of a window.

#include "core/tasks/Ticker.h"

#include <memory>

namespace lyalbum::tasks {

class ManualTicker final : public Ticker {
public:
    explicit ManualTicker(int intervalMs) : interval_(intervalMs) {}
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }
    void setInterval(int intervalMs) override { interval_ = intervalMs; }

    // One tick, as the timer would give it; nothing when stopped. Returns whether it ticked.
    bool tick() {
        if (!active_)
            return false;
        if (onTick)
            onTick();
        return true;
    }

private:
    int interval_;
    bool active_ = false;
};

// For the constructors and seams that take a TickerFactory.
inline TickerFactory manualTickers() {
    return
        [](int intervalMs) -> std::unique_ptr<Ticker> { return std::make_unique<ManualTicker>(intervalMs); };
}

// The manual ticker behind a window's ticker made by manualTickers().
inline ManualTicker& manual(Ticker& ticker) {
    return dynamic_cast<ManualTicker&>(ticker);
}

} // namespace lyalbum::tasks
