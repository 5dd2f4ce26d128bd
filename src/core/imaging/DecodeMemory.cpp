/*
 * Shares a fixed byte budget among decodes on several threads. take blocks until the request fits,
 * then returns a Share that gives its bytes back when released, which wakes every waiter. One
 * mutex guards the in-use count and its high mark, which inUse and mostInUse read.
 */
#include "DecodeMemory.h"

#include <algorithm>
#include <utility>

namespace lyalbum::imaging {

DecodeMemory& DecodeMemory::shared() {
    static DecodeMemory pool(kMostDecodingBytes);
    return pool;
}

DecodeMemory::Share::Share(Share&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeMemory::Share& DecodeMemory::Share::operator=(Share&& other) noexcept {
    if (this != &other) {
        // Returns the bytes this Share already held before taking the other's.
        release();
        pool_ = std::exchange(other.pool_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void DecodeMemory::Share::release() {
    if (pool_)
        pool_->giveBack(bytes_);
    pool_ = nullptr;
    bytes_ = 0;
}

DecodeMemory::Share DecodeMemory::take(qint64 bytes) {
    // With a budget of 100, a request of 150 becomes 100, so it waits until the pool is empty
    // instead of forever; a negative request becomes 0.
    bytes = std::clamp<qint64>(bytes, 0, total_);
    std::unique_lock lock(mutex_);
    // Every share held belongs to a decode that finishes on its own, so the wait ends.
    freed_.wait(lock, [&] { return inUse_ + bytes <= total_; });
    inUse_ += bytes;
    mostInUse_ = std::max(mostInUse_, inUse_);
    return Share(this, bytes);
}

void DecodeMemory::giveBack(qint64 bytes) {
    {
        const std::lock_guard lock(mutex_);
        inUse_ -= bytes;
    }
    // Notifies after unlocking, and wakes every waiter, since requests of different sizes may now
    // fit.
    freed_.notify_all();
}

qint64 DecodeMemory::inUse() const {
    const std::lock_guard lock(mutex_);
    return inUse_;
}

qint64 DecodeMemory::mostInUse() const {
    const std::lock_guard lock(mutex_);
    return mostInUse_;
}

} // namespace lyalbum::imaging
