/*
 * Routes console control events to endRequested through a file-level QPointer and a queued call,
 * so the signal is emitted on the object's thread. Only the first living object installs the
 * handler; any later one reports that it is not watching.
 */
#include "EndSignals.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace lyalbum::platform {

namespace {

// The handler runs on a thread of the system's: it only posts to the object's thread.
QPointer<EndSignals> watcher;

BOOL WINAPI onConsoleEvent(DWORD) {
    if (EndSignals* target = watcher.data()) {
        QMetaObject::invokeMethod(
            target, [target] { Q_EMIT target->endRequested(); }, Qt::QueuedConnection);
        // TRUE tells the system the event was handled; FALSE, when no object lives, lets the next
        // handler act.
        return TRUE;
    }
    return FALSE;
}

} // namespace

struct EndSignals::Watch {
    bool installed = false;
};

EndSignals::EndSignals(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>()) {
    if (watcher)
        return;
    watcher = this;
    watch_->installed = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

EndSignals::~EndSignals() {
    if (!watch_->installed)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    // Cleared after the handler is removed, so no event finds a dying object.
    watcher = nullptr;
}

bool EndSignals::watching() const {
    return watch_->installed;
}

} // namespace lyalbum::platform

#endif
