/*
 * Lowers the calling worker thread's priority by lane: on Linux through its nice value and, for
 * long work, also its disk priority; on Windows through the thread priority; elsewhere it does
 * nothing. currentThreadNice reads the value back on Linux only.
 */
#include "WorkerPriority.h"

#include <QtGlobal>

#include <optional>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace lyalbum::tasks {

namespace {

#if defined(Q_OS_LINUX)
// The lowest best-effort disk priority: a make's writes leave room for the photos being read.
void lowerDiskPriority() {
    constexpr int kWhoThread = 1; // IOPRIO_WHO_PROCESS: a thread id
    constexpr int kClassBestEffort = 2;
    constexpr int kClassShift = 13;
    constexpr int kLowestLevel = 7;
    // The class sits in the bits from kClassShift up and the level below them: best effort at
    // level 7.
    syscall(SYS_ioprio_set, kWhoThread, static_cast<int>(gettid()),
            (kClassBestEffort << kClassShift) | kLowestLevel);
}
#endif

} // namespace

void yieldToTheWindow(WorkerLane lane) {
    // Kept per thread, so a pool thread reused for the same lane makes no further system call;
    // only a change of lane calls again.
    thread_local std::optional<WorkerLane> lowered;
    if (lowered == lane)
        return;
    lowered = lane;
    const bool longWork = lane == WorkerLane::LongWork;
#if defined(Q_OS_LINUX)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), longWork ? 19 : 10);
    if (longWork)
        lowerDiskPriority();
#elif defined(Q_OS_WIN)
    SetThreadPriority(GetCurrentThread(), longWork ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

int currentThreadNice() {
#if defined(Q_OS_LINUX)
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
#else
    return 0;
#endif
}

} // namespace lyalbum::tasks
