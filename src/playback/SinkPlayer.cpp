#include "SinkPlayer.h"

#include "LengthScan.h"
#include "core/player/PanelMath.h"
#include "core/player/SongDecoder.h"

#include <QAudioSink>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTimer>

#include <chrono>
#include <functional>

namespace lyalbum::playback {

using player::SongDecoder;

namespace {

constexpr qint64 kQueueUs = 200'000;
// How often the sink is looked at; the position runs on by the clock in between.
constexpr int kSnapshotMs = 20;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The decoded song as the device the sink pulls from; counts what it hands over.
class PcmDevice : public QIODevice {
public:
    PcmDevice(SongDecoder& decoder, std::atomic<qint64>& written) : decoder_(decoder), written_(written) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return decoder_.ended() ? 0 : 1 << 20; }
    std::atomic<qint64> handedFrames{0};

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 got = decoder_.read(data, maxSize);
        handedFrames += got / SongDecoder::kBytesPerFrame;
        written_ += got / SongDecoder::kBytesPerFrame;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SongDecoder& decoder_;
    std::atomic<qint64>& written_;
};

} // namespace

// Everything that touches the decoder and the sink runs on the worker's thread. The player's
// thread reads the atomics, so a status query never waits for the decoder.
class PlaybackWorker : public QObject {
public:
    std::atomic<int> mode{static_cast<int>(SongMode::NotReady)};
    std::atomic<int> rate{0};
    std::atomic<qint64> lengthFrames{0};
    std::atomic<qint64> startFrame{0};
    std::atomic<qint64> heardAtSnapshot{0}; // frames heard when the snapshot was taken
    std::atomic<qint64> handedTotal{0};     // startFrame + frames handed so far
    std::atomic<qint64> queuedFrames{0};
    std::atomic<qint64> snapshotNs{0};
    std::atomic<qint64> writtenFrames{0}; // handed to the current sink, read by other threads
    std::function<void()> onEnded;        // the last sample has played (called on this thread)

    PlaybackWorker() {
        timer_.setParent(this); // moves to the worker's thread with it
        timer_.setInterval(kSnapshotMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { snapshot(); });
    }

    // Opens the song; reopen gives a second decoder of the same song, for the length scan.
    void open(const LengthScan::Opener& reopen, double volume) {
        closeSong();
        auto decoder = reopen();
        if (!decoder)
            return;
        decoder_ = std::move(decoder).value();
        rate = decoder_->sampleRate();
        lengthFrames = decoder_->lengthFrames();
        volume_ = volume;
        startAt(0);
        scan_.start(reopen);
    }

    // What the current sink reports as processed, from the song's start.
    qint64 processedMs() const {
        if (!sink_ || !decoder_)
            return 0;
        return SongDecoder::framesToMs(startFrame, decoder_->sampleRate()) + sink_->processedUSecs() / 1000;
    }

    // The song's length: the scan's once it is known.
    qint64 length() const {
        const auto scanned = scan_.result();
        return scanned ? scanned->frames : lengthFrames.load();
    }

    void pause() {
        if (sink_ && mode == static_cast<int>(SongMode::Playing)) {
            snapshot();
            endNs_ = 0;
            sink_->suspend();
            mode = static_cast<int>(SongMode::Paused);
            timer_.stop();
        }
    }
    void resume() {
        if (sink_ && mode == static_cast<int>(SongMode::Paused)) {
            sink_->resume();
            mode = static_cast<int>(SongMode::Playing);
            snapshot();
            timer_.start();
        }
    }
    void stop() {
        if (!decoder_)
            return;
        snapshot();
        releaseSink();
        mode = static_cast<int>(SongMode::Stopped);
    }
    void seek(qint64 ms) {
        if (!decoder_)
            return;
        const bool paused = mode == static_cast<int>(SongMode::Paused);
        const qint64 target = SongDecoder::msToFrames(std::max<qint64>(ms, 0), decoder_->sampleRate());
        if (auto exact = scan_.result())
            decoder_->adopt(std::move(*exact));
        startAt(decoder_->seekFrame(target));
        if (paused)
            pause();
    }
    void setVolume(double volume) {
        volume_ = volume;
        if (sink_)
            sink_->setVolume(volume);
    }
    void closeSong() {
        scan_.stop();
        releaseSink();
        decoder_.reset();
        mode = static_cast<int>(SongMode::NotReady);
        rate = 0;
        lengthFrames = 0;
        startFrame = heardAtSnapshot = handedTotal = queuedFrames = 0;
    }

private:
    void releaseSink() {
        timer_.stop();
        if (sink_)
            sink_->stop();
        // Qt's PulseAudio sink may still be called back on its own thread just after it stopped:
        // a stopped sink is kept until the next one is released, never deleted at once.
        retiredSink_ = std::move(sink_);
        device_.reset();
    }

    // A fresh sink from frame `from`: what an old sink still held is dropped, not heard late.
    void startAt(qint64 from) {
        releaseSink();
        startFrame = from;
        endNs_ = 0;
        heardAtSnapshot = from;
        handedTotal = from;
        queuedFrames = 0;
        writtenFrames = 0;
        snapshotNs = nowNs();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(decoder_->sampleRate());
        format.setChannelCount(SongDecoder::kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (output.isNull() || !output.isFormatSupported(format)) {
            mode = static_cast<int>(SongMode::NotReady);
            return;
        }
        device_ = std::make_unique<PcmDevice>(*decoder_, writtenFrames);
        sink_ = std::make_unique<QAudioSink>(output, format);
        // A short queue: the server starts after it is full (a song shorter than a long default
        // queue would never start), and a seek or a pause is heard at once.
        sink_->setBufferSize(format.bytesForDuration(kQueueUs));
        sink_->setVolume(volume_);
        sink_->start(device_.get());
        mode = static_cast<int>(SongMode::Playing);
        timer_.start();
    }

    void snapshot() {
        if (!sink_ || !device_)
            return;
        const int bytesPerFrame = SongDecoder::kBytesPerFrame;
        const qint64 queued = std::max<qint64>(0, (sink_->bufferSize() - sink_->bytesFree()) / bytesPerFrame);
        const qint64 handed = startFrame + device_->handedFrames;
        queuedFrames = queued;
        handedTotal = handed;
        // The server's own playing clock: what it has played out, past its own latency too (the
        // frames it still holds are not heard yet; what the sink holds is not the whole queue).
        const qint64 played = sink_->processedUSecs() * decoder_->sampleRate() / 1'000'000;
        heardAtSnapshot = std::clamp<qint64>(startFrame + played, startFrame, handed);
        snapshotNs = nowNs();
        // The last sample has played: the song has ended, as a stop would leave it. The server
        // may never say its queue is empty, so the time the queue takes to play counts too.
        if (decoder_->ended() && endNs_ == 0)
            endNs_ = snapshotNs + SongDecoder::framesToMs(queued, decoder_->sampleRate()) * 1'000'000;
        const bool drained = endNs_ != 0 && (queued == 0 || snapshotNs >= endNs_);
        if (drained && mode == static_cast<int>(SongMode::Playing)) {
            heardAtSnapshot = handed;
            releaseSink();
            mode = static_cast<int>(SongMode::Stopped);
            if (onEnded)
                onEnded();
        }
    }

    std::unique_ptr<SongDecoder> decoder_;
    std::unique_ptr<PcmDevice> device_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QAudioSink> retiredSink_;
    LengthScan scan_;
    QTimer timer_;
    double volume_ = 1.0;
    qint64 endNs_ = 0; // when the last decoded sample will have been heard
};

namespace {

double linearVolume(int percent) {
    return (player::volumeWord(percent) & 0xFFFFu) / 65535.0;
}

template <class F> void onWorker(PlaybackWorker* worker, F&& f) {
    QMetaObject::invokeMethod(worker, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

} // namespace

SinkPlayer::SinkPlayer(QObject* parent) : SongPlayer(parent) {
    worker_ = new PlaybackWorker;
    worker_->onEnded = [this] { announceEnded(); };
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

SinkPlayer::~SinkPlayer() {
    finishCommands();
    onWorker(worker_, [w = worker_] { w->closeSong(); });
    thread_.quit();
    thread_.wait();
}

bool SinkPlayer::openFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    const double volume = linearVolume(volume_);
    onWorker(worker_,
             [w = worker_, path, volume] { w->open([path] { return player::openSongFile(path); }, volume); });
    return true;
}

void SinkPlayer::openBytes(QByteArray bytes) {
    const double volume = linearVolume(volume_);
    // Both decoders share the bytes (QByteArray is shared, not copied).
    onWorker(worker_, [w = worker_, bytes = std::move(bytes), volume] {
        w->open([bytes] { return player::openSongBytes(bytes); }, volume);
    });
}

void SinkPlayer::pauseSong() {
    onWorker(worker_, [w = worker_] { w->pause(); });
}

void SinkPlayer::resumeSong() {
    onWorker(worker_, [w = worker_] { w->resume(); });
}

void SinkPlayer::stopSong() {
    onWorker(worker_, [w = worker_] { w->stop(); });
}

void SinkPlayer::closeSong() {
    onWorker(worker_, [w = worker_] { w->closeSong(); });
}

void SinkPlayer::seekSong(qint64 ms) {
    onWorker(worker_, [w = worker_, ms] { w->seek(ms); });
}

qint64 SinkPlayer::positionMs() const {
    const int rate = worker_->rate;
    if (rate <= 0)
        return 0;
    qint64 heard = worker_->heardAtSnapshot;
    // Between two looks at the sink the listener keeps hearing, up to what the sink was given.
    if (worker_->mode == static_cast<int>(SongMode::Playing)) {
        const qint64 elapsedFrames = (nowNs() - worker_->snapshotNs) * rate / 1'000'000'000;
        heard = std::min<qint64>(heard + std::max<qint64>(elapsedFrames, 0), worker_->handedTotal);
    }
    const qint64 length = worker_->length();
    if (length > 0)
        heard = std::min(heard, length);
    return SongDecoder::framesToMs(heard, rate);
}

qint64 SinkPlayer::lengthMs() const {
    return SongDecoder::framesToMs(worker_->length(), worker_->rate);
}

SongMode SinkPlayer::mode() const {
    return static_cast<SongMode>(worker_->mode.load());
}

void SinkPlayer::setVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
    const double volume = linearVolume(volume_);
    onWorker(worker_, [w = worker_, volume] { w->setVolume(volume); });
}

int SinkPlayer::volume() const {
    return player::percentOfWord(player::volumeWord(volume_));
}

qint64 SinkPlayer::framesWritten() const {
    return worker_->writtenFrames;
}

qint64 SinkPlayer::processedMs() const {
    qint64 processed = 0;
    onWorker(worker_, [w = worker_, &processed] { processed = w->processedMs(); });
    return processed;
}

qint64 SinkPlayer::queuedMs() const {
    return SongDecoder::framesToMs(worker_->queuedFrames, worker_->rate);
}

} // namespace lyalbum::playback
