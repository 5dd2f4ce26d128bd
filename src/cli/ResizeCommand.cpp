// lyalbum-cli resize --max N -o DIR FILE...: scaled JPEG copies, named as batch resize names them.

#include "CliCommon.h"
#include "core/imaging/ImageScaler.h"
#include "core/imaging/PictureDecode.h"
#include "core/names/PhotoNames.h"
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace lyalbum::cli {

namespace {

const QString kUsage = QStringLiteral("用法：lyalbum-cli resize --max N -o 文件夹 文件...");

struct ResizeOptions {
    int maxSide = 0;
    QString outputDir;
    QStringList files;
};

std::optional<int> parseMaxSide(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

const char kResizeHelp[] =
    "lyalbum-cli resize --max N -o 文件夹 文件...\n"
    "  把照片缩小到长边不超过 N 像素，存为 JPEG 副本（同批量缩小）；\n"
    "  长边本来就不超过 N 的照片原样复制。\n"
    "  Scaled JPEG copies, as batch resize makes them; photos within N are copied unchanged.\n";

// Returns the options, or the message of a usage error.
std::variant<ResizeOptions, QString> optionsOf(const QCommandLineParser& parser,
                                               const QCommandLineOption& max, const QCommandLineOption& out) {
    ResizeOptions options;
    if (!parser.isSet(max))
        return QStringLiteral("缺少 --max。") + kUsage;
    const std::optional<int> maxSide = parseMaxSide(parser.value(max));
    if (!maxSide)
        return QStringLiteral("--max 必须是正整数：%1").arg(parser.value(max));
    options.maxSide = *maxSide;
    options.outputDir = parser.value(out);
    if (options.outputDir.isEmpty())
        return QStringLiteral("缺少 -o 文件夹。") + kUsage;
    options.files = parser.positionalArguments();
    if (options.files.isEmpty())
        return QStringLiteral("没有要调整的文件。") + kUsage;
    return options;
}

// Batch resize names a copy after its source: the file name without its extension.
QString targetFor(const QString& outputDir, const QString& source) {
    return QDir(outputDir).filePath(names::nameStem(QFileInfo(source).fileName()) + QStringLiteral(".jpg"));
}

struct Outcome {
    QString writtenPath;
    std::optional<Error> error;
};

// Decodes and scales on every core, but hands out the output names strictly in input order,
// so "(1)", "(2)" … fall on the same files whatever thread finishes first.
class ParallelResizer {
public:
    explicit ParallelResizer(const ResizeOptions& options)
        : options_(options), outcomes_(options.files.size()) {}

    std::vector<Outcome> run() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const auto workers = std::min<std::size_t>(cores, outcomes_.size());
        std::vector<std::jthread> threads;
        for (std::size_t t = 1; t < workers; ++t)
            threads.emplace_back([this] { work(); });
        work();
        threads.clear(); // joins
        return std::move(outcomes_);
    }

private:
    void work() {
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= outcomes_.size())
                return;
            const QString& source = options_.files[static_cast<qsizetype>(i)];
            // Within the maximum already: an unchanged copy under its own name, never encoded again.
            if (const Result<QSize> size = imaging::readPictureSize(source);
                size && imaging::withinMaximum(size.value(), options_.maxSide)) {
                const QString target = takeTurn(
                    i, QDir(options_.outputDir).filePath(QFileInfo(source).fileName()), Naming::OwnExtension);
                if (QFile::copy(source, target))
                    outcomes_[i].writtenPath = target;
                else
                    outcomes_[i].error =
                        Error{ErrorKind::Io,
                              QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(target))};
                continue;
            }
            Result<imaging::ScaledImage> scaled = imaging::loadScaled(source, options_.maxSide);
            // A source that did not decode still takes its turn, claiming no name.
            const QString target =
                takeTurn(i, scaled ? targetFor(options_.outputDir, source) : QString(), Naming::Jpeg);
            if (!scaled) {
                outcomes_[i].error = scaled.error();
                continue;
            }
            if (Result<void> saved = imaging::saveJpeg(scaled->image, target); !saved)
                outcomes_[i].error = saved.error();
            else
                outcomes_[i].writtenPath = target;
        }
    }

    // A scaled copy is numbered as a JPEG, an unchanged one keeps its extension.
    enum class Naming { Jpeg, OwnExtension };

    // Waits until every earlier file has its name, then names file i (when wanted is not empty).
    QString takeTurn(std::size_t i, const QString& wanted, Naming naming) {
        std::unique_lock lock(mutex_);
        turnChanged_.wait(lock, [&] { return turn_ == i; });
        QString name;
        if (!wanted.isEmpty()) {
            const auto isTaken = [this](const QString& path) {
                return claimed_.contains(path) || QFileInfo::exists(path);
            };
            name = naming == Naming::Jpeg ? imaging::nextFreeJpegName(wanted, isTaken)
                                          : imaging::nextFreeCopyName(wanted, isTaken);
            claimed_.insert(name);
        }
        ++turn_;
        turnChanged_.notify_all();
        return name;
    }

    const ResizeOptions& options_;
    std::vector<Outcome> outcomes_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    std::size_t turn_ = 0;
    QSet<QString> claimed_;
};

} // namespace

int runResize(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption maxOption(QStringLiteral("max"), {}, QStringLiteral("N"));
    const QCommandLineOption outOption(QStringLiteral("o"), {}, QStringLiteral("dir"));
    parser.addOptions({maxOption, outOption});
    if (const std::optional<int> ended = readArguments(parser, args, kResizeHelp))
        return *ended;
    auto parsed = optionsOf(parser, maxOption, outOption);
    if (const QString* message = std::get_if<QString>(&parsed))
        return fail(ExitUsage, *message);
    const ResizeOptions& options = std::get<ResizeOptions>(parsed);

    if (!QDir().mkpath(options.outputDir) || !QFileInfo(options.outputDir).isDir())
        return fail(ExitIoFailure,
                    QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(options.outputDir)));

    int exitCode = ExitOk;
    for (const Outcome& outcome : ParallelResizer(options).run()) {
        if (!outcome.error) {
            printLine(QDir::toNativeSeparators(outcome.writtenPath));
            continue;
        }
        // A file the system refused outranks one that is not a picture.
        const int code = fail(*outcome.error);
        if (exitCode == ExitOk || code == ExitIoFailure)
            exitCode = code;
    }
    return exitCode;
}

} // namespace lyalbum::cli
