#include "PulsePlayer.h"

#include "LengthScan.h"
#include "PulseLibrary.h"
#include "core/player/PanelMath.h"
#include "core/player/SongDecoder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace lyalbum::playback {

using player::SongDecoder;

namespace {

// The server is asked to hold two seconds and to ask for more when half a second is free: two
// decodes and a few wake-ups a second. Pause, seek and volume do not wait for the buffer (the
// server rewinds).
constexpr pa_usec_t kTargetUs = 2'000'000;
constexpr pa_usec_t kRequestUs = 500'000;
constexpr qint64 kPaddingSeconds = 4;
// While the server is gone, how often the player's own calls look for it again.
constexpr qint64 kRetryNs = 1'000'000'000;

// Called only once the mainloop exists, which it does only with the library loaded.
const PulseLibrary& pa() {
    return *pulseLibrary();
}

class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa().threaded_mainloop_lock(loop_); }
    ~Locked() { pa().threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr qint64 kNsPerSecond = 1'000'000'000;

double linearVolume(int percent) {
    return (player::volumeWord(percent) & 0xFFFFu) / 65535.0;
}

} // namespace

// Everything but the scan runs under the mainloop's lock: the player's calls take it, the
// server's callbacks hold it.
struct PulsePlayer::Impl {
    PulsePlayer& owner;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* endCheck = nullptr;
    std::unique_ptr<SongDecoder> decoder;
    LengthScan scan;
    SongMode mode = SongMode::NotReady;
    int rate = 0;
    qint64 startFrame = 0; // the song's frame the stream began at
    qint64 heldFrame = 0;  // the heard frame while paused or stopped
    std::atomic<qint64> written{0};
    int volumePercent = 100;
    // Silence written after the song's last sample: a stream that runs dry stops the server's
    // clock short of the end by what its sink still holds, so the clock is kept running past it.
    qint64 padded = 0;
    qint64 startNs = 0; // when the stream was ready
    // The server went away mid-song (restarted, or crashed): the song waits at the frame heard
    // then, in its mode, and goes on from there once the server is back.
    bool lost = false;
    qint64 lastRetryNs = 0;
    // The last heard frame read from the stream's clock, and when: a failed stream has no clock.
    mutable qint64 lastHeard = 0;
    mutable qint64 lastHeardNs = 0;
    // The player is going away: waits for a server that does not answer end now.
    bool abandoned = false;

    explicit Impl(PulsePlayer& player) : owner(player) {}
    // The first song opens libpulse and starts its thread: a start does neither.
    void start() {
        if (!pulseLibrary())
            return;
        loop = pa().threaded_mainloop_new();
        if (loop)
            pa().threaded_mainloop_start(loop);
    }
    ~Impl() {
        if (!loop)
            return;
        {
            Locked lock(loop);
            closeSong();
            if (context) {
                pa().context_disconnect(context);
                pa().context_unref(context);
                context = nullptr;
            }
        }
        pa().threaded_mainloop_stop(loop);
        pa().threaded_mainloop_free(loop);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    static void signal(void* self) { pa().threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0); }

    void wait(pa_operation* operation) {
        if (!operation)
            return;
        while (!abandoned && pa().operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa().threaded_mainloop_wait(loop);
        pa().operation_unref(operation);
    }

    // Under the lock: whatever waits for the server gives up.
    void abandon() {
        abandoned = true;
        pa().threaded_mainloop_signal(loop, 0);
    }

    // Connects on the first song, so that starting the program never waits for the server; again
    // after the server went away.
    bool connected() {
        if (context && pa().context_get_state(context) == PA_CONTEXT_READY)
            return true;
        if (context) {
            pa().context_disconnect(context);
            pa().context_unref(context);
        }
        QByteArray name = QCoreApplication::applicationName().toUtf8();
        if (name.isEmpty())
            name = "lyalbum";
        context = pa().context_new(pa().threaded_mainloop_get_api(loop), name.constData());
        if (!context)
            return false;
        pa().context_set_state_callback(
            context, [](pa_context*, void* self) { signal(self); }, this);
        if (pa().context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        for (;;) {
            const pa_context_state_t state = pa().context_get_state(context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state) || abandoned)
                return false;
            pa().threaded_mainloop_wait(loop);
        }
    }

    pa_cvolume cvolume() const {
        pa_cvolume volume;
        pa().cvolume_set(&volume, SongDecoder::kChannels,
                         pa().sw_volume_from_linear(linearVolume(volumePercent)));
        return volume;
    }

    // On the player's command thread. The song is opened and probed outside the lock, so that the
    // window reading the position never waits for a slow or odd file.
    void open(const LengthScan::Opener& reopen) {
        {
            Locked lock(loop);
            closeSong();
        }
        auto opened = reopen();
        Locked lock(loop);
        if (!opened || abandoned)
            return;
        decoder = std::move(opened).value();
        rate = decoder->sampleRate();
        startAt(0, false);
        scan.start(reopen);
    }

    void closeSong() {
        scan.stop();
        releaseStream();
        decoder.reset();
        mode = SongMode::NotReady;
        rate = 0;
        startFrame = heldFrame = 0;
        written = 0;
    }

    void releaseStream() {
        lost = false;
        if (endCheck) {
            pa().threaded_mainloop_get_api(loop)->time_free(endCheck);
            endCheck = nullptr;
        }
        if (stream) {
            pa().stream_set_write_callback(stream, nullptr, nullptr);
            pa().stream_set_state_callback(stream, nullptr, nullptr);
            pa().stream_disconnect(stream);
            pa().stream_unref(stream);
            stream = nullptr;
        }
    }

    // A fresh stream from frame `from`: what an old one still held is dropped, not heard late.
    void startAt(qint64 from, bool paused) {
        releaseStream();
        startFrame = heldFrame = lastHeard = from;
        lastHeardNs = 0;
        written = 0;
        padded = 0;
        mode = SongMode::NotReady;
        if (!connected())
            return;
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate),
                                          SongDecoder::kChannels};
        stream = pa().stream_new(context, "song", &sampleFormat, nullptr);
        if (!stream)
            return;
        pa().stream_set_state_callback(
            stream,
            [](pa_stream* changed, void* self) {
                static_cast<Impl*>(self)->streamStateChanged(changed);
                signal(self);
            },
            this);
        pa().stream_set_write_callback(
            stream, [](pa_stream*, size_t bytes, void* self) { static_cast<Impl*>(self)->fill(bytes); },
            this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa().usec_to_bytes(kTargetUs, &sampleFormat));
        attr.minreq = static_cast<uint32_t>(pa().usec_to_bytes(kRequestUs, &sampleFormat));
        // Plays as soon as anything is there: a song shorter than the buffer starts too.
        attr.prebuf = static_cast<uint32_t>(pa().frame_size(&sampleFormat));
        attr.fragsize = static_cast<uint32_t>(-1);
        const pa_cvolume volume = cvolume();
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                           PA_STREAM_ADJUST_LATENCY | (paused ? PA_STREAM_START_CORKED : 0));
        if (pa().stream_connect_playback(stream, nullptr, &attr, flags, &volume, nullptr) < 0) {
            releaseStream();
            return;
        }
        for (;;) {
            const pa_stream_state_t state = pa().stream_get_state(stream);
            if (state == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(state) || abandoned) {
                releaseStream();
                return;
            }
            pa().threaded_mainloop_wait(loop);
        }
        startNs = nowNs();
        mode = paused ? SongMode::Paused : SongMode::Playing;
        // A short song may have been written whole while the stream was made.
        if (decoder->ended())
            watchTheEnd();
    }

    // On libpulse's thread. A stream that fails while it plays (its server is gone) is not released
    // here, inside its own callback: the player's next call does that when it looks again.
    void streamStateChanged(pa_stream* changed) {
        if (changed != stream || lost || (mode != SongMode::Playing && mode != SongMode::Paused))
            return;
        if (PA_STREAM_IS_GOOD(pa().stream_get_state(changed)))
            return;
        heldFrame = mode == SongMode::Playing ? lastHeardNow() : heldFrame;
        lost = true;
        if (endCheck) {
            pa().threaded_mainloop_get_api(loop)->time_free(endCheck);
            endCheck = nullptr;
        }
        owner.announceServerLost();
    }

    // Where the clock stood when it was last read, run on by the time since: the sound went on
    // until the server went.
    qint64 lastHeardNow() const {
        const qint64 since = lastHeardNs > 0 ? framesIn(nowNs() - lastHeardNs, rate) : 0;
        return std::clamp<qint64>(lastHeard + since, startFrame, startFrame + written);
    }

    // On the player's command thread (never on libpulse's, where waiting is not allowed): at most
    // once a second while the server is gone, connects again and goes on from the frame heard. True
    // when the song is back.
    bool recoverIfLost() {
        if (!lost || !decoder || nowNs() - lastRetryNs < kRetryNs)
            return false;
        lastRetryNs = nowNs();
        const SongMode was = mode;
        const qint64 from = heldFrame;
        releaseStream();
        if (connected())
            startAt(placeDecoder(from), was == SongMode::Paused);
        if (!stream) {
            lost = true;
            mode = was;
            heldFrame = from;
            return false;
        }
        return true;
    }

    // The decoder at frame, with the exact frame index once the scan has it; the frame it landed on.
    qint64 placeDecoder(qint64 frame) {
        if (auto exact = scan.result())
            decoder->adopt(std::move(*exact));
        return decoder->seekFrame(frame);
    }

    // The server wants more: decoded straight into its buffer, in one batch.
    void fill(size_t bytes) {
        while (bytes >= static_cast<size_t>(SongDecoder::kBytesPerFrame) && decoder && !decoder->ended()) {
            void* data = nullptr;
            size_t size = bytes;
            if (pa().stream_begin_write(stream, &data, &size) < 0 || !data)
                break;
            const qint64 got = decoder->read(static_cast<char*>(data), static_cast<qint64>(size));
            if (got <= 0) {
                pa().stream_cancel_write(stream);
                break;
            }
            pa().stream_write(stream, data, static_cast<size_t>(got), nullptr, 0, PA_SEEK_RELATIVE);
            written += got / SongDecoder::kBytesPerFrame;
            bytes -= std::min(bytes, static_cast<size_t>(got));
        }
        // After the last sample: silence, up to a limit (the stream is closed once the end is heard).
        while (bytes >= static_cast<size_t>(SongDecoder::kBytesPerFrame) && decoder && decoder->ended() &&
               padded < rate * kPaddingSeconds) {
            void* data = nullptr;
            size_t size = bytes;
            if (pa().stream_begin_write(stream, &data, &size) < 0 || !data)
                break;
            size -= size % SongDecoder::kBytesPerFrame;
            std::memset(data, 0, size);
            pa().stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
            padded += static_cast<qint64>(size) / SongDecoder::kBytesPerFrame;
            bytes -= std::min(bytes, size);
        }
        if (decoder && decoder->ended())
            watchTheEnd();
    }

    // The frame the listener hears now: the stream's clock from the song's frame it began at.
    qint64 heardFrame() const {
        if (!stream || lost || mode != SongMode::Playing)
            return heldFrame;
        pa_usec_t usec = 0;
        if (pa().stream_get_time(stream, &usec) < 0)
            return lastHeard;
        const qint64 played =
            framesIn(static_cast<qint64>(std::min<pa_usec_t>(usec, INT64_MAX / 1000)) * 1000, rate);
        // Never ahead of the time the stream has existed: a sink that reports too little latency
        // (a null sink under load does at first) would otherwise run the song ahead of its sound.
        const qint64 existed = framesIn(nowNs() - startNs, rate);
        lastHeard = std::clamp<qint64>(startFrame + std::min(played, existed), startFrame,
                                       startFrame + written + padded);
        lastHeardNs = nowNs();
        return lastHeard;
    }

    // Once everything is written, looks again when the last sample should have been heard; then the
    // song has ended, as a stop would leave it.
    void watchTheEnd() {
        if (endCheck || lost || mode != SongMode::Playing)
            return;
        const qint64 left = startFrame + written - heardFrame();
        const pa_usec_t in = static_cast<pa_usec_t>(left) * 1'000'000 / static_cast<pa_usec_t>(rate) + 10'000;
        endCheck = pa().context_rttime_new(
            context, pa().rtclock_now() + in,
            [](pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
                auto* impl = static_cast<Impl*>(self);
                api->time_free(event);
                impl->endCheck = nullptr;
                impl->checkTheEnd();
            },
            this);
    }

    void checkTheEnd() {
        if (mode != SongMode::Playing)
            return;
        const qint64 end = startFrame + written;
        if (heardFrame() < end) {
            watchTheEnd();
            return;
        }
        heldFrame = end;
        releaseStream();
        mode = SongMode::Stopped;
        owner.announceEnded();
    }

    // Not waited for: the stream's clock stops and starts at once on our side, and a server that
    // hangs would hold the window's thread until libpulse gives up (30 s).
    void cork(bool on) {
        if (pa_operation* operation = pa().stream_cork(stream, on ? 1 : 0, nullptr, nullptr))
            pa().operation_unref(operation);
    }

    void pause() {
        // Without its server the song waits paused, and goes on paused once it is back.
        if (lost && mode == SongMode::Playing) {
            mode = SongMode::Paused;
            return;
        }
        if (!stream || mode != SongMode::Playing)
            return;
        heldFrame = heardFrame();
        cork(true);
        mode = SongMode::Paused;
        if (endCheck) {
            pa().threaded_mainloop_get_api(loop)->time_free(endCheck);
            endCheck = nullptr;
        }
    }

    void resume() {
        if (lost && mode == SongMode::Paused) {
            mode = SongMode::Playing;
            return;
        }
        if (!stream || mode != SongMode::Paused)
            return;
        cork(false);
        // The clock goes on from where the server stopped; what was held is the position meanwhile.
        mode = SongMode::Playing;
        if (decoder && decoder->ended())
            watchTheEnd();
    }

    void stop() {
        if (!decoder)
            return;
        heldFrame = heardFrame();
        releaseStream();
        mode = SongMode::Stopped;
    }

    // True when the server was found again meanwhile.
    bool seek(qint64 ms) {
        if (!decoder)
            return false;
        const bool paused = mode == SongMode::Paused;
        const qint64 target = SongDecoder::msToFrames(std::max<qint64>(ms, 0), rate);
        if (lost) {
            // Heard from there once the server is back (the decoder is placed then); looked for now.
            const qint64 frames = length();
            heldFrame = frames > 0 ? std::min(target, frames) : target;
            lastRetryNs = 0;
            return recoverIfLost();
        }
        startAt(placeDecoder(target), paused);
        return false;
    }

    void setVolume(int percent) {
        volumePercent = percent;
        if (!stream || !context)
            return;
        const pa_cvolume volume = cvolume();
        if (pa_operation* operation = pa().context_set_sink_input_volume(
                context, pa().stream_get_index(stream), &volume, nullptr, nullptr))
            pa().operation_unref(operation);
    }

    qint64 length() const {
        if (const auto scanned = scan.result())
            return scanned->frames;
        return decoder ? decoder->lengthFrames() : 0;
    }
};

PulsePlayer::PulsePlayer(QObject* parent) : SongPlayer(parent), d_(std::make_unique<Impl>(*this)) {
    lookForServer_.setInterval(static_cast<int>(kRetryNs / 1'000'000));
    connect(&lookForServer_, &QTimer::timeout, this, &PulsePlayer::lookForServer);
    connect(this, &SongPlayer::serverLost, &lookForServer_, qOverload<>(&QTimer::start));
    connect(this, &SongPlayer::serverBack, &lookForServer_, &QTimer::stop);
}

PulsePlayer::~PulsePlayer() {
    if (d_->loop) {
        Locked lock(d_->loop);
        d_->abandon();
    }
    finishCommands();
}

// The timer only asks: connecting may wait for a server that hangs, so it is done where the
// commands run, one look at a time.
void PulsePlayer::lookForServer() {
    if (!d_->loop)
        return;
    {
        Locked lock(d_->loop);
        if (!d_->lost) {
            lookForServer_.stop();
            return;
        }
    }
    if (looking_.exchange(true))
        return;
    onCommandThread([this] {
        bool back = false;
        {
            Locked lock(d_->loop);
            back = d_->recoverIfLost();
        }
        looking_ = false;
        if (back)
            announceServerBack();
    });
}

template <class Work> void PulsePlayer::underLock(Work work) {
    if (!d_->loop)
        return;
    Locked lock(d_->loop);
    work(*d_);
}

void PulsePlayer::prepareToPlay() {
    if (!d_->loop && !std::exchange(started_, true))
        d_->start();
}

bool PulsePlayer::openFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    if (!d_->loop)
        return true;
    d_->open([path] { return player::openSongFile(path); });
    return true;
}

void PulsePlayer::openBytes(QByteArray bytes) {
    if (!d_->loop)
        return;
    // Both decoders share the bytes (QByteArray is shared, not copied).
    d_->open([bytes = std::move(bytes)] { return player::openSongBytes(bytes); });
}

void PulsePlayer::pauseSong() {
    underLock([](Impl& d) { d.pause(); });
}

void PulsePlayer::resumeSong() {
    underLock([](Impl& d) { d.resume(); });
}

void PulsePlayer::stopSong() {
    underLock([](Impl& d) { d.stop(); });
}

void PulsePlayer::closeSong() {
    underLock([](Impl& d) { d.closeSong(); });
}

void PulsePlayer::seekSong(qint64 ms) {
    if (!d_->loop)
        return;
    bool back = false;
    bool lost = false;
    {
        Locked lock(d_->loop);
        back = d_->seek(ms);
        lost = d_->lost;
    }
    if (back)
        announceServerBack();
    else if (lost)
        QMetaObject::invokeMethod(&lookForServer_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

qint64 PulsePlayer::positionMs() const {
    if (!d_->loop)
        return 0;
    Locked lock(d_->loop);
    if (d_->rate <= 0)
        return 0;
    qint64 heard = d_->heardFrame();
    if (const qint64 length = d_->length(); length > 0)
        heard = std::min(heard, length);
    return SongDecoder::framesToMs(heard, d_->rate);
}

qint64 PulsePlayer::lengthMs() const {
    if (!d_->loop)
        return 0;
    Locked lock(d_->loop);
    return SongDecoder::framesToMs(d_->length(), d_->rate);
}

SongMode PulsePlayer::mode() const {
    if (!d_->loop)
        return SongMode::NotReady;
    Locked lock(d_->loop);
    return d_->mode;
}

void PulsePlayer::setVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (!d_->loop) {
        d_->volumePercent = percent; // the first song's stream starts at it
        return;
    }
    Locked lock(d_->loop);
    d_->setVolume(percent);
}

int PulsePlayer::volume() const {
    if (!d_->loop)
        return player::percentOfWord(player::volumeWord(d_->volumePercent));
    Locked lock(d_->loop);
    return player::percentOfWord(player::volumeWord(d_->volumePercent));
}

qint64 PulsePlayer::framesWritten() const {
    return d_->written;
}

qint64 PulsePlayer::processedMs() const {
    if (!d_->loop)
        return 0;
    Locked lock(d_->loop);
    if (!d_->stream || d_->rate <= 0)
        return 0;
    // A fresh report alone: where the server read up to, less what its sink still held.
    d_->wait(pa().stream_update_timing_info(
        d_->stream, [](pa_stream*, int, void* self) { Impl::signal(self); }, d_.get()));
    const pa_timing_info* timing = pa().stream_get_timing_info(d_->stream);
    if (!timing)
        return 0;
    const pa_sample_spec* sampleFormat = pa().stream_get_sample_spec(d_->stream);
    const qint64 read = static_cast<qint64>(
        pa().bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(timing->read_index, 0)), sampleFormat));
    const qint64 heardUs = read - static_cast<qint64>(timing->sink_usec);
    return SongDecoder::framesToMs(d_->startFrame, d_->rate) + heardUs / 1000;
}

qint64 framesIn(qint64 nanoseconds, int rate) {
    return nanoseconds / kNsPerSecond * rate + nanoseconds % kNsPerSecond * rate / kNsPerSecond;
}

} // namespace lyalbum::playback
