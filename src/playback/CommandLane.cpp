/*
 * Runs posted work on one thread in the order it was posted. post, waitUntilIdle and finish share
 * mutex_ and changed_. busy_ marks work that runs outside the lock, so waitUntilIdle does not
 * return halfway through a task. finish empties the queue and joins the thread.
 */
#include "CommandLane.h"

namespace lyalbum::playback {

CommandLane::CommandLane() : thread_([this] { run(); }) {}

void CommandLane::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (finishing_)
            return;
        work_.push_back(std::move(work));
    }
    changed_.notify_all();
}

void CommandLane::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Also returns once finishing, so a waiter never hangs after finish.
    changed_.wait(lock, [this] { return finishing_ || (work_.empty() && !busy_); });
}

void CommandLane::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        // Work already running is not cut short: run checks finishing_ only between tasks.
        work_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void CommandLane::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return finishing_ || !work_.empty(); });
        if (finishing_)
            break;
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        busy_ = true;
        // Unlocked while the work runs, so post and waitUntilIdle are not held up by it.
        lock.unlock();
        work();
        work = nullptr; // what it holds goes on this thread, before the lane counts as idle
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace lyalbum::playback
