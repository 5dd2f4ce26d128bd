// Keeping awake over D-Bus, against fake services on a private bus that record what they are
// asked: the portal where one runs, else the screen saver (the screen) and logind (the computer),
// each released when the program lets go; with nothing on the bus nothing is held, silently.
#include "platform/DbusInhibitors.h"
#include "platform/LinuxDesktop.h"

#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <memory>

namespace lyalbum::test {
namespace {

// A request the portal hands out: closing it releases the inhibitor.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // Set by the program's Close call when it releases the portal inhibitor.
    bool closed = false;
public Q_SLOTS:
    void Close() { closed = true; }
};

// Each Inhibit call is recorded along with a new FakeRequest exported on the bus; the request is
// parented to the portal, so it lives as long as the portal does.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    // Keeps the services' connection so request objects are exported on the same bus as the
    // portal.
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}
    struct Call {
        uint flags;
        QString reason;
        FakeRequest* request;
    };
    std::vector<Call> calls;
public Q_SLOTS:
    // The window argument is ignored; only flags and the "reason" option are kept for the tests to
    // check.
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap& options) {
        // The path uses the count before push_back, so the first request is .../test/0 and each
        // later call gets a distinct one.
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/test/%1").arg(calls.size());
        auto* request = new FakeRequest;
        request->setParent(this);
        bus_.registerObject(path, request, QDBusConnection::ExportAllSlots);
        calls.push_back({flags, options.value(QStringLiteral("reason")).toString(), request});
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection bus_;
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // One "program|reason" entry per Inhibit call, in order.
    QStringList inhibits; // "program|reason"
    // Cookies passed to UnInhibit, in order.
    QList<uint> released;
public Q_SLOTS:
    uint Inhibit(const QString& program, const QString& reason) {
        inhibits << program + u'|' + reason;
        // The first cookie handed out is 41, which the fallback test expects back on release.
        return 40 + static_cast<uint>(inhibits.size());
    }
    void UnInhibit(uint cookie) { released << cookie; }
};

// logind hands out one end of a pipe; the inhibitor lasts while any copy of it stays open.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Closes the read end kept from the last Inhibit call.
    ~FakeLogind() override {
        if (kept_ >= 0)
            ::close(kept_);
    }
    QStringList inhibits; // "what|mode"
    // Every copy of the handed-out end is closed.
    bool released() const {
        // Zero timeout: polling only checks the current state. The read end reports POLLHUP once
        // no write end remains open.
        pollfd watched{kept_, POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLHUP);
    }
public Q_SLOTS:
    // The who and why arguments are ignored; what and mode are recorded.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&,
                                    const QString& mode) {
        inhibits << what + u'|' + mode;
        int ends[2];
        // If the pipe cannot be made, an invalid descriptor is returned.
        if (::pipe(ends) != 0)
            return {};
        kept_ = ends[0];
        // The D-Bus wrapper holds its own duplicate, so closing ends[1] leaves only that copy and
        // the one the program receives. The hang-up is then seen only when the program closes its
        // end.
        QDBusUnixFileDescriptor handed(ends[1]); // a copy
        ::close(ends[1]);
        return handed;
    }

private:
    int kept_ = -1;
};

// Each test skips when the shared private bus cannot be used.
class Inhibitors : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus().ready())
            GTEST_SKIP() << bus().why();
    }
    void TearDown() override {
        // The desktop goes first, so it lets go of what it holds while the fake services are still
        // there. Names and objects are removed afterwards so the next test starts with an empty
        // bus.
        desktop_.reset();
        for (const QString& name : registered_)
            services_.unregisterService(name);
        // UnregisterTree also removes the request objects exported below the portal's path.
        services_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QDBusConnection::UnregisterTree);
        services_.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        services_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }
    static PrivateBus& bus() { return sharedPrivateBus(); }

    // The object is registered before the name is claimed, so the name is never on the bus without
    // its object.
    void offer(const QString& name, const QString& path, QObject& service) {
        ASSERT_TRUE(services_.registerObject(path, &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services_.registerService(name));
        registered_ << name;
    }
    // The program's desktop on the private bus, standing for both the session and the system bus.
    platform::LinuxDesktop& desktop() {
        // Created on first use, with two connections that stand for the session and system buses.
        if (!desktop_)
            desktop_ = std::make_unique<platform::LinuxDesktop>(
                bus().connect(QStringLiteral("program")), bus().connect(QStringLiteral("program system")));
        return *desktop_;
    }
    // Asks and waits for the desktop's answer.
    void keepAwake(platform::Awake what, bool on) {
        desktop().keepAwake(what, on, QStringLiteral("测试"));
        // Only a request is waited for; a release is not.
        if (on)
            waitForAnswer();
    }
    void waitForAnswer() {
        // The spy is made after keepAwake returns, which works because the answer is delivered
        // only once the event loop turns inside wait.
        QSignalSpy answered(desktop().inhibitors(), &platform::DbusInhibitors::answered);
        EXPECT_TRUE(answered.wait(5000));
    }

    // A connection separate from the program's, so every call really crosses the bus.
    QDBusConnection services_ = bus().connect(QStringLiteral("services"));
    QStringList registered_;
    std::unique_ptr<platform::LinuxDesktop> desktop_;
};

TEST_F(Inhibitors, ThePortalIsAskedWhereItRunsAndItsRequestsClosedOnRelease) {
    FakePortal portal(services_);
    FakeScreenSaver screenSaver;
    offer(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
          portal);
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          screenSaver);

    keepAwake(platform::Awake::Screen, true);
    keepAwake(platform::Awake::Computer, true);
    ASSERT_EQ(portal.calls.size(), 2u);
    EXPECT_EQ(portal.calls[0].flags, 8u); // idle
    EXPECT_EQ(portal.calls[1].flags, 4u); // suspend
    EXPECT_EQ(portal.calls[0].reason, u"测试");
    EXPECT_TRUE(desktop().inhibitors()->held(platform::Awake::Screen));
    // A wish for something already held sends no new call; the 50 ms wait gives a stray call time
    // to arrive.
    desktop().keepAwake(platform::Awake::Screen, true, QStringLiteral("测试")); // held: not asked again
    QTest::qWait(50);
    EXPECT_EQ(portal.calls.size(), 2u);

    keepAwake(platform::Awake::Screen, false);
    // Releasing the screen closes only the first request, leaving the computer's request open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.calls[0].request->closed; }, 5000));
    EXPECT_FALSE(portal.calls[1].request->closed);
    EXPECT_FALSE(desktop().inhibitors()->held(platform::Awake::Screen));
    // Going away lets go of what is still held.
    desktop_.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.calls[1].request->closed; }, 5000));
    // With the portal present, the screen saver is never asked.
    EXPECT_TRUE(screenSaver.inhibits.isEmpty());
}

TEST_F(Inhibitors, WithoutAPortalTheScreenSaverAndLogindAreAsked) {
    FakeScreenSaver screenSaver;
    FakeLogind logind;
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          screenSaver);
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), logind);

    keepAwake(platform::Awake::Screen, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screenSaver.inhibits.isEmpty(); }, 5000));
    // The program identifies itself by the application name, with the reason after it.
    EXPECT_EQ(screenSaver.inhibits, QStringList{QCoreApplication::applicationName() + u"|测试"});
    keepAwake(platform::Awake::Computer, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logind.inhibits.isEmpty(); }, 5000));
    // logind is asked to block sleep and idle.
    EXPECT_EQ(logind.inhibits, QStringList{u"sleep:idle|block"_qs});
    EXPECT_TRUE(desktop().inhibitors()->held(platform::Awake::Computer));
    // While held, the program's copy of the pipe end is still open.
    EXPECT_FALSE(logind.released());

    keepAwake(platform::Awake::Screen, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screenSaver.released.isEmpty(); }, 5000));
    // The cookie released is the one handed out for the screen's first Inhibit.
    EXPECT_EQ(screenSaver.released, QList<uint>{41});
    keepAwake(platform::Awake::Computer, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.released(); }, 5000));
}

// The release is asked for before the portal has answered. The portal still gets its one call, and
// once the answer arrives its request is closed, so nothing stays held.
TEST_F(Inhibitors, AReleaseAskedForBeforeTheAnswerLetsGoOfTheAnswer) {
    FakePortal portal(services_);
    offer(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
          portal);
    desktop().keepAwake(platform::Awake::Computer, true, QStringLiteral("测试"));
    desktop().keepAwake(platform::Awake::Computer, false, QStringLiteral("测试"));
    waitForAnswer();
    ASSERT_EQ(portal.calls.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.calls[0].request->closed; }, 5000));
    EXPECT_FALSE(desktop().inhibitors()->held(platform::Awake::Computer));
}

TEST_F(Inhibitors, ARefusalIsAskedAgainWhileStillWanted) {
    // Nothing is on the bus yet; this first wish only brings the inhibitors into being so the
    // retry interval can be set on them.
    keepAwake(platform::Awake::Computer, true); // the inhibitors come with the first wish
    keepAwake(platform::Awake::Computer, false);
    desktop().inhibitors()->setRetryInterval(50);
    keepAwake(platform::Awake::Screen, true); // nothing on the bus yet: refused
    EXPECT_FALSE(desktop().inhibitors()->held(platform::Awake::Screen));

    // The desktop's screen saver starts late; the program still wants the screen on.
    FakeScreenSaver screenSaver;
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          screenSaver);
    // With the screen still wanted, a retry finds the late screen saver; it is asked exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop().inhibitors()->held(platform::Awake::Screen); }, 5000));
    EXPECT_EQ(screenSaver.inhibits.size(), 1);
    keepAwake(platform::Awake::Screen, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screenSaver.released.isEmpty(); }, 5000));
}

// Nothing is registered, yet keepAwake still waits for answered, so a refusal also produces an
// answer; nothing ends up held.
TEST_F(Inhibitors, NothingOnTheBusHoldsNothingAndSaysNothing) {
    keepAwake(platform::Awake::Screen, true);
    keepAwake(platform::Awake::Computer, true);
    EXPECT_FALSE(desktop().inhibitors()->held(platform::Awake::Screen));
    EXPECT_FALSE(desktop().inhibitors()->held(platform::Awake::Computer));
    keepAwake(platform::Awake::Screen, false);
    keepAwake(platform::Awake::Computer, false);
}

} // namespace
} // namespace lyalbum::test

#include "InhibitTest.moc"
