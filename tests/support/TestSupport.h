#pragma once
// Small helpers shared by the tests: files in a temporary folder, and running lyalbum-cli.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace lyalbum::test {

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
// Bytes that differ from file to file, so a swapped or shifted block shows.
QByteArray patternBytes(qsizetype size, int seed);

// While it lives, no file of this process may grow past maxBytes: writes beyond fail as on a
// full disk (also for root, unlike a read-only folder).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(qint64 maxBytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    quint64 oldSoftLimit_ = 0;
};

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs lyalbum-cli. A run that does not start or end within two minutes fails the test (the
// process is killed; its exit code reads -1).
CliRun runCli(const QStringList& arguments, const QByteArray& input = {});
CliRun runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                  std::chrono::milliseconds timeout);

} // namespace lyalbum::test
