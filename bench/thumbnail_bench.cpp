// The sources of a thumbnail against decoding the photo whole, through the program's own code
// (core/imaging/Thumbnails): the camera's preview, a first decode (which fills the shared
// cache), and the shared cache the second time. Used by bench/thumbnail.sh.
// Usage: thumbnail_bench PHOTO PHOTO_WITH_PREVIEW CACHE_DIR [ROUNDS]
#include "core/imaging/PictureDecode.h"
#include "core/imaging/Thumbnails.h"
#include "core/tasks/PictureJobs.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace lyalbum;
using namespace lyalbum::imaging;

namespace {

// One measured route to a thumbnail: run reports the source it used, which must equal expected; ms
// gathers wall-clock milliseconds per round; target bounds the median against the median full
// decode. For the shared-cache case timeOnce makes its own timed call instead of calling run.
struct Case {
    const char* name;
    double target; // the most it may cost against a full decode
    std::function<ThumbnailSource()> run;
    ThumbnailSource expected;
    std::vector<double> ms;
};

// Takes the values by copy, so sorting leaves the caller's samples in order; for an even count it
// picks the upper middle, e.g. four values give index 2. It needs at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Fits inside 97 × 97 keeping the aspect, but boundedTo never enlarges: 4000 × 3000 becomes 97 ×
// 72, while 50 × 40 stays 50 × 40.
QSize fitted97(QSize full) {
    return full.scaled(97, 97, Qt::KeepAspectRatio).boundedTo(full);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: thumbnail_bench PHOTO PHOTO_WITH_PREVIEW CACHE_DIR [ROUNDS]\n");
        return 1;
    }
    const QString plain = QString::fromLocal8Bit(argv[1]);
    const QString withPreview = QString::fromLocal8Bit(argv[2]);
    const QString cacheRoot = QString::fromLocal8Bit(argv[3]);
    // atoi gives 0 for text that is not a number, so at least one round is always kept; the
    // default is 15.
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 15;
    const SharedThumbnails cache(cacheRoot);

    // Exits at once, so a failed decode can never be timed as a fast one.
    const auto fail = [](const Error& error) {
        std::fprintf(stderr, "thumbnail_bench: %s\n", qPrintable(error.message));
        std::exit(1);
    };
    const auto thumbnail = [&](const QString& path, const SharedThumbnails* with) {
        const auto found = thumbnailPicture(path, 97, fitted97, with);
        if (!found)
            fail(found.error());
        return found->source;
    };
    std::vector<Case> cases{
        {"full decode",
         1.0,
         [&] {
             if (const auto decoded = decodePicture(plain); !decoded)
                 fail(decoded.error());
             return ThumbnailSource::Decoded;
         },
         ThumbnailSource::Decoded,
         {}},
        {"camera preview",
         0.05,
         [&] { return thumbnail(withPreview, nullptr); },
         ThumbnailSource::CameraPreview,
         {}},
        {"first time, no preview",
         0.45,
         [&] {
             QDir(cacheRoot).removeRecursively(); // as if never seen
             return thumbnail(plain, &cache);
         },
         ThumbnailSource::Decoded,
         {}},
        {"second time, shared cache",
         0.05,
         [&] {
             thumbnail(plain, &cache); // fills the cache when the case before emptied it (untimed below)
             return ThumbnailSource::SharedCache;
         },
         ThumbnailSource::SharedCache,
         {}},
    };
    // For the shared-cache case an untimed call first refills the cache, because the case before
    // it in the rotation may have wiped it; only the second call is timed.
    const auto timeOnce = [&](Case& c) {
        if (c.expected == ThumbnailSource::SharedCache)
            thumbnail(plain, &cache);
        const auto start = std::chrono::steady_clock::now();
        const ThumbnailSource source =
            c.expected == ThumbnailSource::SharedCache ? thumbnail(plain, &cache) : c.run();
        const auto end = std::chrono::steady_clock::now();
        if (source != c.expected) {
            std::fprintf(stderr, "thumbnail_bench: %s came from another source\n", c.name);
            std::exit(1);
        }
        c.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    };

    // One untimed pass per case, then its sample is dropped, so one-time start-up costs stay out
    // of the medians.
    for (Case& c : cases)
        timeOnce(c), c.ms.clear();
    // Rotating the first case each round: with four cases, round 1 runs cases 1, 2, 3, 0, so no
    // case always comes first or always follows the cache wipe.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < cases.size(); ++i)
            timeOnce(cases[(i + static_cast<std::size_t>(round)) % cases.size()]);

    // cases[0] is the full decode; every ratio is taken against it, which is why the loop below
    // starts at 1.
    const double full = median(cases[0].ms);
    std::printf("thumbnail of a 4000x3000 JPEG (median of %d): full decode %.1f ms", rounds, full);
    bool met = true;
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const double ratio = median(cases[i].ms) / full;
        // Stays true only if every case is within its target.
        met = met && ratio <= cases[i].target;
        std::printf(", %s %.2f ms ratio %.3f (target <= %.2f)", cases[i].name, median(cases[i].ms), ratio,
                    cases[i].target);
    }
    std::printf("%s\n", met ? "" : "  TARGET MISSED");

    // Nine thumbnails of photos without a preview (a page of the strip), one after another
    // against the window's worker threads (as the strip asks for them); no cache, so that each
    // is decoded.
    std::vector<double> oneByOne;
    std::vector<double> sideBySide;
    tasks::PictureJobs jobs;
    // At least three rounds; with the default 15 rounds this gives 5.
    for (int round = 0; round < std::max(3, rounds / 3); ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 9; ++i)
            thumbnail(plain, nullptr);
        auto end = std::chrono::steady_clock::now();
        oneByOne.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < 9; ++i) {
            // Each job returns whether the thumbnail was made; its callback ends the run with
            // status 1 on a failure.
            jobs.run<bool>(
                tasks::PictureJobs::Priority::Visible,
                [&] { return thumbnailPicture(plain, 97, fitted97, nullptr).ok(); },
                [](bool ok) {
                    if (!ok)
                        std::exit(1);
                });
        }
        // The clock stops only after settle() returns, so the span covers the nine jobs rather
        // than just queuing them.
        jobs.settle();
        end = std::chrono::steady_clock::now();
        sideBySide.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // Below 1 means the worker threads were faster, e.g. 90 ms side by side against 150 ms one by
    // one gives 0.6, just within the target.
    const double ratio = median(sideBySide) / median(oneByOne);
    std::printf(
        "nine thumbnails: one after another %.1f ms, side by side %.1f ms, ratio %.3f (target <= 0.6)%s\n",
        median(oneByOne), median(sideBySide), ratio, ratio <= 0.6 ? "" : "  TARGET MISSED");
    // Leaves no thumbnails behind in the cache folder.
    QDir(cacheRoot).removeRecursively();
    // A missed target only prints a note; the exit status is 0 unless something failed earlier.
    return 0;
}
