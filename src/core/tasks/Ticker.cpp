/*
 * Wraps a QTimer owned by the ticker: start, stop and interval calls go straight to it, and each
 * timeout calls onTick when one is set; timerTickers hands these out for the program's windows.
 */
#include "Ticker.h"

#include <QTimer>

namespace lyalbum::tasks {

TimerTicker::TimerTicker(int intervalMs) : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(intervalMs);
    // The timer itself is the connection's context, so the lambda that captures this goes away
    // with timer_ and cannot run after the ticker is destroyed.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        if (onTick)
            onTick();
    });
}

TimerTicker::~TimerTicker() = default;

void TimerTicker::start() {
    timer_->start();
}
void TimerTicker::stop() {
    timer_->stop();
}
bool TimerTicker::isActive() const {
    return timer_->isActive();
}
int TimerTicker::interval() const {
    return timer_->interval();
}
void TimerTicker::setInterval(int intervalMs) {
    // Precise: a long wait may not be stretched by 5 % as coarse timers are.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(intervalMs);
}

TickerFactory timerTickers() {
    return
        [](int intervalMs) -> std::unique_ptr<Ticker> { return std::make_unique<TimerTicker>(intervalMs); };
}

} // namespace lyalbum::tasks
