#pragma once
// Keeping the desktop awake over D-Bus: the desktop portal's Inhibit where a portal runs, else the
// screen saver's Inhibit for the screen and logind's Inhibit for the computer. Every call is
// asynchronous, so a slow or missing service never holds up the window; a release asked for while
// the answer is on its way lets go of that answer as soon as it arrives. Failures are silent: with
// nothing to ask, nothing is held.

#include "Desktop.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace lyalbum::platform {

class DbusInhibitors : public QObject {
    Q_OBJECT
public:
    // session: the portal and the screen saver; system: logind.
    DbusInhibitors(const QDBusConnection& session, const QDBusConnection& system, QObject* parent = nullptr);
    ~DbusInhibitors() override;

    void set(Awake what, bool on, const QString& reason);
    // The desktop granted it and it is held now.
    bool held(Awake what) const;
    // How long after a refusal it is asked for again while still wanted (a desktop whose
    // services start late, a portal that was busy); tests make it short.
    void setRetryInterval(int ms) { retryMs_ = ms; }

Q_SIGNALS:
    // An answer came and was taken in (tests wait for it).
    void answered();

private:
    // One inhibitor: what the program wants and what the desktop gave for it.
    struct Hold {
        bool wanted = false;
        bool asking = false;
        QString reason;
        QString portalRequest;            // the portal's handle, closed to release
        std::optional<uint> cookie;       // the screen saver's
        QDBusUnixFileDescriptor logindFd; // logind's: closing it releases
    };

    void askPortal(Awake what);
    void askFallback(Awake what);
    void granted(Awake what);
    void failed(Awake what);
    void letGo(Hold& hold);
    Hold& hold(Awake what) { return holds_[static_cast<std::size_t>(what)]; }
    const Hold& hold(Awake what) const { return holds_[static_cast<std::size_t>(what)]; }
    void watch(const QDBusPendingCall& call, Awake what, std::function<bool(QDBusPendingCallWatcher&)> take,
               bool fallbackOnError);

    QDBusConnection session_;
    QDBusConnection system_;
    std::array<Hold, 2> holds_;
    int retryMs_ = 60 * 1000;
};

} // namespace lyalbum::platform
