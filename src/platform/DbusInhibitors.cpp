/*
 * Keeps the screen or the system awake over D-Bus, with one hold per Awake value. set records what
 * is wanted and, when no call is pending, asks the desktop portal first; a portal error falls back
 * to the ScreenSaver service for the screen or to logind otherwise, and a failure there schedules
 * a retry. A hold keeps a portal request path, a ScreenSaver cookie or a logind descriptor, and
 * letGo releases whichever is set.
 */
#include "DbusInhibitors.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace lyalbum::platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");

// The portal's flags: 4 suspend, 8 idle.
uint portalFlags(Awake what) {
    // Any value other than Screen is treated as suspend.
    return what == Awake::Screen ? 8U : 4U;
}

} // namespace

DbusInhibitors::DbusInhibitors(const QDBusConnection& session, const QDBusConnection& system, QObject* parent)
    : QObject(parent), session_(session), system_(system) {}

DbusInhibitors::~DbusInhibitors() {
    for (Hold& h : holds_)
        letGo(h);
}

bool DbusInhibitors::held(Awake what) const {
    const Hold& h = hold(what);
    // Any one of the three tokens counts as held.
    return !h.portalRequest.isEmpty() || h.cookie.has_value() || h.logindFd.isValid();
}

void DbusInhibitors::set(Awake what, bool on, const QString& reason) {
    Hold& h = hold(what);
    h.wanted = on;
    h.reason = reason;
    if (h.asking)
        return; // the answer decides, once it is here
    // Turning on while already held asks for nothing; turning off releases at once.
    if (on && !held(what))
        askPortal(what);
    else if (!on)
        letGo(h);
}

void DbusInhibitors::watch(const QDBusPendingCall& call, Awake what,
                           std::function<bool(QDBusPendingCallWatcher&)> take, bool fallbackOnError) {
    // Set before the reply comes, so set() meanwhile only records what is wanted.
    hold(what).asking = true;
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, what, take = std::move(take), fallbackOnError](QDBusPendingCallWatcher* done) {
                // deleteLater, because the watcher is the sender of the signal being handled.
                done->deleteLater();
                hold(what).asking = false;
                // take stores the reply's token in the hold and says whether it is usable; an
                // error reply never reaches it.
                if (!done->isError() && take(*done))
                    granted(what);
                else if (fallbackOnError)
                    askFallback(what);
                else
                    failed(what);
            });
}

void DbusInhibitors::askPortal(Awake what) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    // The empty string is the parent window argument; flags 8 or 4 pick idle or suspend.
    call << QString() << portalFlags(what) << QVariantMap{{QStringLiteral("reason"), hold(what).reason}};
    watch(
        session_.asyncCall(call), what,
        [this, what](QDBusPendingCallWatcher& done) {
            const QDBusPendingReply<QDBusObjectPath> reply = done;
            hold(what).portalRequest = reply.value().path();
            // An empty object path counts as a failure and sends the request on to the fallback.
            return !hold(what).portalRequest.isEmpty();
        },
        true);
}

void DbusInhibitors::askFallback(Awake what) {
    const QString program = QCoreApplication::applicationName();
    if (what == Awake::Screen) {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService,
                                                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                           kScreenSaverService, QStringLiteral("Inhibit"));
        call << program << hold(what).reason;
        watch(
            session_.asyncCall(call), what,
            [this, what](QDBusPendingCallWatcher& done) {
                const QDBusPendingReply<uint> reply = done;
                hold(what).cookie = reply.value();
                // Any reply without an error is accepted, whatever cookie it carries.
                return true;
            },
            false);
        return;
    }
    // Sleep, and logind's own idle action; "block": the desktop asks before it suspends anyway.
    QDBusMessage call = QDBusMessage::createMethodCall(
        kLogindService, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << program << hold(what).reason << QStringLiteral("block");
    watch(
        system_.asyncCall(call), what,
        [this, what](QDBusPendingCallWatcher& done) {
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = done;
            hold(what).logindFd = reply.value();
            return hold(what).logindFd.isValid();
        },
        false);
}

void DbusInhibitors::granted(Awake what) {
    Hold& h = hold(what);
    // A grant that arrives after set(…, false) is released at once, so a late answer never leaves
    // the hold on.
    if (!h.wanted)
        letGo(h);
    Q_EMIT answered();
}

void DbusInhibitors::failed(Awake what) {
    // Still wanted: asked again a while later, and at once when asked for again meanwhile;
    // nothing to say to the user.
    QTimer::singleShot(retryMs_, this, [this, what] {
        const Hold& h = hold(what);
        if (h.wanted && !h.asking && !held(what))
            askPortal(what);
    });
    // Emitted on failure as well, so listeners learn the request is settled either way.
    Q_EMIT answered();
}

void DbusInhibitors::letGo(Hold& h) {
    if (!h.portalRequest.isEmpty()) {
        // Closing the portal request ends that inhibition; send does not wait for a reply.
        session_.send(QDBusMessage::createMethodCall(kPortalService, h.portalRequest,
                                                     QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Close")));
        h.portalRequest.clear();
    }
    if (h.cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService,
                                                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                           kScreenSaverService, QStringLiteral("UnInhibit"));
        call << *h.cookie;
        session_.send(call);
        h.cookie.reset();
    }
    h.logindFd = QDBusUnixFileDescriptor(); // closes our copy: logind lets go
}

} // namespace lyalbum::platform
