// Decoding a whole song to the PCM the player plays, by libmpg123 against FFmpeg (bench/cpu.sh
// runs it on its 3-minute mp3): which decoder the player keeps for mp3 is decided by this.
// Usage: song_decode_bench SONG [ROUNDS]   prints the median CPU milliseconds of each and the ratio.
#include "core/player/Mp3Decoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace lyalbum;

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class Open> double decodeMs(Open open, qint64* frames) {
    const double start = cpuMs();
    auto decoder = open();
    if (!decoder) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(decoder.error().message));
        std::exit(1);
    }
    std::vector<char> chunk(1 << 16);
    qint64 bytes = 0;
    while (const qint64 got = decoder.value()->read(chunk.data(), static_cast<qint64>(chunk.size())))
        bytes += got;
    *frames = bytes / player::SongDecoder::kBytesPerFrame;
    return cpuMs() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: song_decode_bench SONG [ROUNDS]\n");
        return 2;
    }
    const QString song = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<double> mpg123, ffmpeg;
    qint64 mpgFrames = 0, avFrames = 0;
    for (int i = 0; i < rounds; ++i) {
        // Alternating, so that neither always runs on a warmer cache.
        mpg123.push_back(decodeMs([&] { return player::Mp3Decoder::openFile(song); }, &mpgFrames));
        ffmpeg.push_back(decodeMs([&] { return player::openAvFile(song); }, &avFrames));
    }
    std::printf("decoding the whole song (median of %d, CPU ms): libmpg123 %.1f (%lld frames), FFmpeg %.1f "
                "(%lld frames), FFmpeg/libmpg123 %.2f\n",
                rounds, median(mpg123), static_cast<long long>(mpgFrames), median(ffmpeg),
                static_cast<long long>(avFrames), median(ffmpeg) / median(mpg123));
    return 0;
}
