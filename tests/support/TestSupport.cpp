/*
 * File helpers, a repeatable byte pattern, a scoped cap on file size and a runner for child
 * programs, shared by the tests. runCli passes lyalbum-cli's built-in path and a two-minute limit
 * to runProgram. runProgram feeds the input, closes stdin and collects both output streams. A
 * start failure or an overrun is reported to gtest as a test failure, and the returned CliRun
 * keeps exitCode at -1.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace lyalbum::test {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first, so a path in a subfolder that does not exist yet still works;
    // a failed open writes nothing and reports nothing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray patternBytes(qsizetype size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The seed is mixed into a fixed start value, so each seed gives its own sequence, and the
    // same size and seed always give the same bytes.
    quint32 state = 2166136261u ^ static_cast<quint32>(seed);
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Only the top byte of each linear congruential step is kept, because the low bits of such
        // a generator repeat with short periods.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(qint64 maxBytes) {
    std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG instead of killing us
    rlimit limit{};
    // Only the soft limit is lowered; the hard limit is left as it was, and the destructor puts
    // back the soft limit read here.
    getrlimit(RLIMIT_FSIZE, &limit);
    oldSoftLimit_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(maxBytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(oldSoftLimit_);
    setrlimit(RLIMIT_FSIZE, &limit);
}

CliRun runCli(const QStringList& arguments, const QByteArray& input) {
    return runProgram(QStringLiteral(LYALBUM_CLI_PATH), arguments, input, std::chrono::minutes(2));
}

CliRun runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                  std::chrono::milliseconds timeout) {
    QProcess process;
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start: " << process.errorString().toStdString();
        return run;
    }
    process.write(input);
    // Closing stdin after the input lets a program that reads to the end of its input go on.
    process.closeWriteChannel();
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        // A hung program must fail the test, not pass with whatever exit code it had not given yet.
        ADD_FAILURE() << program.toStdString() << " did not finish within " << timeout.count()
                      << " ms: " << arguments.join(u' ').toStdString();
        process.kill();
        process.waitForFinished(10000);
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
    // A run ended by a signal gets -1, the same as one that timed out or never started.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace lyalbum::test
