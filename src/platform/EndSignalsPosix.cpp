/*
 * Turns SIGTERM, SIGINT and SIGHUP into endRequested through a pipe. The handler writes the signal
 * number as one byte into a non-blocking pipe, and a QSocketNotifier on the read end drains it and
 * emits from the event loop. The constructor saves each signal's previous action, and the
 * destructor puts those back before it closes the pipe. The file-level writeEnd lets only one
 * living object hold the pipe.
 */
#include "EndSignals.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lyalbum::platform {

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};
// The pipe's write end, for the handler: only async-signal-safe calls happen there.
volatile sig_atomic_t writeEnd = -1;

// write may change errno, and the code the signal interrupted may be about to read it, so it is
// saved here and restored afterwards.
void onEndSignal(int number) {
    const int savedErrno = errno;
    const char byte = char(number);
    // A full pipe already holds a request: the byte may be lost.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

struct EndSignals::Watch {
    std::array<int, 2> pipe{-1, -1};
    std::array<struct sigaction, kEndSignals.size()> previous{};
    std::unique_ptr<QSocketNotifier> notifier;
};

EndSignals::EndSignals(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>()) {
    // A second object finds writeEnd already set and keeps no pipe, so its watching() is false.
    // O_NONBLOCK keeps the handler from blocking on a full pipe.
    if (writeEnd >= 0 || ::pipe2(watch_->pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        watch_->pipe = {-1, -1};
        return;
    }
    // Set before any handler is put in place, so a signal that comes at once finds a valid
    // descriptor.
    writeEnd = watch_->pipe[1];
    watch_->notifier = std::make_unique<QSocketNotifier>(watch_->pipe[0], QSocketNotifier::Read);
    connect(watch_->notifier.get(), &QSocketNotifier::activated, this, [this] {
        std::array<char, 64> bytes{};
        // Reads until the non-blocking pipe is empty, so several signals that came together give a
        // single endRequested.
        while (::read(watch_->pipe[0], bytes.data(), bytes.size()) > 0) {
        }
        Q_EMIT endRequested();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        ::sigaction(kEndSignals[i], nullptr, &watch_->previous[i]);
        // Ignored by whoever started us (nohup: closing the terminal must not end the program).
        if (watch_->previous[i].sa_handler == SIG_IGN)
            continue;
        ::sigaction(kEndSignals[i], &action, nullptr);
    }
}

EndSignals::~EndSignals() {
    if (watch_->pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &watch_->previous[i], nullptr);
    // Cleared only after the old actions are back, so no handler of ours writes to the pipe once
    // it is closed.
    writeEnd = -1;
    watch_->notifier.reset();
    ::close(watch_->pipe[0]);
    ::close(watch_->pipe[1]);
}

bool EndSignals::watching() const {
    return watch_->pipe[0] >= 0;
}

} // namespace lyalbum::platform

#endif
