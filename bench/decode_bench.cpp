// Decoding a photo at the size it is shown at, against decoding it whole, through the program's
// own decoder (core/imaging/PictureDecode): a thumbnail fitted into a 97 × 97 box and a picture
// fitted into an 800 × 600 picture area. Used by bench/decode.sh.
// Usage: decode_bench PHOTO [ROUNDS]   prints one line of milliseconds and ratios.
#include "core/imaging/PictureDecode.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace lyalbum;

namespace {

// The largest size of the picture's shape that fits into box (never larger than the picture).
QSize fitted(QSize picture, QSize box) {
    return picture.scaled(box, Qt::KeepAspectRatio).boundedTo(picture);
}

struct Case {
    const char* name;
    QSize box;     // empty: the whole picture
    double target; // the most it may cost against a full decode
    std::vector<double> ms;
    QSize decoded;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_bench PHOTO [ROUNDS]\n");
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    std::array<Case, 3> cases{{{"full", {}, 1.0, {}, {}},
                               {"thumbnail (97x97 box)", {97, 97}, 0.2, {}, {}},
                               {"picture area (800x600)", {800, 600}, 0.4, {}, {}}}};
    const auto decodeOnce = [&](Case& c) {
        const auto start = std::chrono::steady_clock::now();
        const Result<imaging::DecodedPicture> decoded = imaging::decodePicture(
            path, [&](QSize full) { return c.box.isEmpty() ? QSize() : fitted(full, c.box); });
        const auto end = std::chrono::steady_clock::now();
        if (!decoded) {
            std::fprintf(stderr, "decode_bench: %s\n", qPrintable(decoded.error().message));
            std::exit(1);
        }
        c.decoded = decoded->image.size();
        c.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    };

    // One of each first (the file in the page cache, the plugin loaded), then rounds that take
    // turns so that a slow moment of the machine falls on every case alike.
    for (Case& c : cases)
        decodeOnce(c), c.ms.clear();
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < cases.size(); ++i)
            decodeOnce(cases[(i + static_cast<std::size_t>(round)) % cases.size()]);

    const double full = median(cases[0].ms);
    std::printf("decode %dx%d JPEG (median of %d): full %.1f ms", cases[0].decoded.width(),
                cases[0].decoded.height(), rounds, full);
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::printf(", %s at %dx%d %.1f ms ratio %.3f (target <= %.1f)", c.name, c.decoded.width(),
                    c.decoded.height(), median(c.ms), median(c.ms) / full, c.target);
    }
    std::printf("\n");
    return 0;
}
