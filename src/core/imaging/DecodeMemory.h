#pragma once
// How much memory decoding photos may take. A few bytes of header can promise gigabytes of pixels
// (a BMP of 16000 × 16000 in 2 MB, a HEIF grid of a thousand copies of one tile), so every decode
// is costed from the header before a pixel is allocated: one photo's decoded pixels (and a JPEG's
// whole-picture coefficients) may take kMostPictureBytes, and all decodes running at once,
// working copies included, kMostDecodingBytes. A decode that does not fit beside the others waits
// for them to finish; one that could never fit is refused.

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace lyalbum::imaging {

inline constexpr qint64 kMostPictureBytes = qint64(512) << 20;
inline constexpr qint64 kMostDecodingBytes = qint64(1) << 30;

class DecodeMemory {
public:
    explicit DecodeMemory(qint64 total) : total_(total) {}
    DecodeMemory(const DecodeMemory&) = delete;
    DecodeMemory& operator=(const DecodeMemory&) = delete;

    // The one every decoder of the program draws from.
    static DecodeMemory& shared();

    // Memory held for one decode, given back when it goes.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { release(); }
        qint64 bytes() const { return bytes_; }

    private:
        friend class DecodeMemory;
        Share(DecodeMemory* pool, qint64 bytes) : pool_(pool), bytes_(bytes) {}
        void release();
        DecodeMemory* pool_ = nullptr;
        qint64 bytes_ = 0;
    };

    // Waits until bytes fit beside the shares held; at most the whole total is ever asked for.
    Share take(qint64 bytes);

    qint64 total() const { return total_; }
    qint64 inUse() const;
    // The most held at once since the pool was made (tests).
    qint64 mostInUse() const;

private:
    void giveBack(qint64 bytes);

    const qint64 total_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    qint64 inUse_ = 0;
    qint64 mostInUse_ = 0;
};

} // namespace lyalbum::imaging
