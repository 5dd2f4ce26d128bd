#pragma once
// A thread of its own that carries out work in the order it was posted: the player's commands go
// there, so that opening a song, waiting for the sound server or reading a tag never holds the
// window's thread. Going away, it lets the work at hand finish and drops the rest.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lyalbum::playback {

class CommandLane {
public:
    CommandLane();
    ~CommandLane() { finish(); }
    CommandLane(const CommandLane&) = delete;
    CommandLane& operator=(const CommandLane&) = delete;

    void post(std::function<void()> work);
    // Returns once everything posted so far has been carried out (tests, benchmarks).
    void waitUntilIdle();
    // Lets the work at hand finish, drops the rest and ends the thread; posts after it are dropped.
    void finish();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool finishing_ = false;
    std::thread thread_;
};

} // namespace lyalbum::playback
