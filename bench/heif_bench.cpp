// HEIF photos through the program's own decoder (core/imaging): used by bench/heif.sh.
//   heif_bench thumbnail PHOTO [ROUNDS]   a 97-pixel thumbnail from the file's thumbnail item
//                                          against a full decode of the same photo, in one run
//   heif_bench decode PHOTO [WxH]          one decode, whole or fitted into the box (for timing the
//                                          whole process against heif-convert)
#include "core/imaging/PictureDecode.h"
#include "core/imaging/Thumbnails.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace lyalbum;

namespace {

// Keeps the picture's shape within the box and never enlarges it: a 194 × 100 picture in a 97 × 97
// box gives 97 × 50, while a 60 × 40 picture stays 60 × 40.
QSize fitted(QSize picture, QSize box) {
    return picture.scaled(box, Qt::KeepAspectRatio).boundedTo(picture);
}

// Sorts a copy and takes the element at index size/2, which is the upper of the two middle values
// for an even count (the third smallest of four).
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A failed run ends the whole process with status 1, so every returned time belongs to a run that
// decoded.
double timed(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) {
        std::fprintf(stderr, "heif_bench: the photo did not decode\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int thumbnailAgainstFull(const QString& path, int rounds) {
    const auto box97 = [](QSize full) { return fitted(full, QSize(97, 97)); };
    imaging::ThumbnailSource source = imaging::ThumbnailSource::Decoded;
    QSize full;
    // Records where each successful thumbnail came from, so the check after the loop sees the
    // source of the last run.
    const auto thumbnail = [&] {
        const auto found = imaging::thumbnailPicture(path, 97, box97, nullptr);
        if (found)
            source = found->source;
        return found.ok();
    };
    const auto whole = [&] {
        const auto decoded = imaging::decodePicture(path);
        if (decoded)
            full = decoded->fullSize;
        return decoded.ok();
    };
    // One untimed run of each first, so that file reads and codec loading do not count in either
    // median.
    timed(thumbnail), timed(whole); // the file in the page cache, the codecs loaded
    std::vector<double> thumbnailMs;
    std::vector<double> wholeMs;
    // Thumbnail and full decode alternate each round, so a slow moment of the machine falls on
    // both alike.
    for (int round = 0; round < rounds; ++round) {
        thumbnailMs.push_back(timed(thumbnail));
        wholeMs.push_back(timed(whole));
    }
    // A thumbnail from any other source would only time an ordinary decode, so the ratio is
    // withheld and the run fails.
    if (source != imaging::ThumbnailSource::CameraPreview) {
        std::fprintf(stderr, "heif_bench: the thumbnail did not come from the file's thumbnail item\n");
        return 1;
    }
    const double t = median(thumbnailMs);
    const double w = median(wholeMs);
    std::printf("HEIC %dx%d (median of %d): thumbnail from its item %.2f ms, full decode %.1f ms, ratio %.4f "
                "(target <= 0.05)\n",
                full.width(), full.height(), rounds, t, w, t / w);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Status 2 marks a usage error, apart from the 1 of a failed decode.
    if (argc < 3) {
        std::fprintf(stderr, "usage: heif_bench thumbnail PHOTO [ROUNDS] | decode PHOTO [WxH]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    // Any first argument other than "thumbnail" takes the decode path.
    if (std::strcmp(argv[1], "thumbnail") == 0)
        return thumbnailAgainstFull(path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 15);
    QSize box;
    if (argc > 3) {
        // "800x600" gives an 800 × 600 box; text without exactly one "x" leaves the box empty, so
        // the picture decodes whole.
        const QStringList sides = QString::fromLatin1(argv[3]).split(u'x');
        if (sides.size() == 2)
            box = QSize(sides[0].toInt(), sides[1].toInt());
    }
    // An empty QSize asks the decoder for the full picture.
    const auto decoded = imaging::decodePicture(
        path, [box](QSize full) { return box.isEmpty() ? QSize() : fitted(full, box); });
    if (!decoded) {
        std::fprintf(stderr, "heif_bench: %s\n", qPrintable(decoded.error().message));
        return 1;
    }
    // A decode that reports success but yields no image still exits with 1.
    return decoded->image.isNull() ? 1 : 0;
}
