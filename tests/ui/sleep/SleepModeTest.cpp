// Sleep mode against a fake clock, manual timers and a strict desktop: no test here can switch
// anything off, and a shutdown command the test did not allow fails it.

#include "ui/sleep/SleepMode.h"
#include "ui/sleep/FrmShutdownAlert.h"

#include "FakeDesktop.h"
#include "FakePrompts.h"
#include "ManualTicker.h"
#include "TestSupport.h"

#include "core/shell/SettingsFile.h"
#include "core/sleep/SleepSchedule.h"
#include "platform/LinuxDesktop.h"
#include "ui/common/ClickableLabel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::ui;

namespace {

// Records the volume and counts one-key playlist saves. The volume starts at 60, so a cancel can
// be told apart from one that restores 100.
class FakeSleepPlayer : public SleepPlayer {
public:
    int volumeNow = 60;
    int playlistSaves = 0;
    int volume() const override { return volumeNow; }
    void setVolume(int percent) override { volumeNow = percent; }
    void saveOneKeyPlaylist() override { ++playlistSaves; }
};

// Builds a SleepMode on the fake desktop, fake prompts and player, with a settings file in a
// temporary folder. Its clock lambda reads now (22:00:00), so passSeconds moves the time that
// SleepMode sees. The manual tickers fire only when a test calls tick().
struct SleepFixture : ::testing::Test {
    QTemporaryDir dir;
    shell::SettingsFile settings{dir.filePath("LYalbum.ini")};
    test::FakeDesktop desktop;
    test::FakePrompts prompts;
    FakeSleepPlayer player;
    QDateTime now{QDate(2026, 12, 13), QTime(22, 0, 0)};
    SleepMode sleepMode{
        SleepModeParts{settings, desktop, prompts, player, tasks::manualTickers(), [this] { return now; }}};
    QStringList captions;

    // Collects the caption of every labelChanged signal, so tests can check what the lblSleep
    // caption was last set to.
    SleepFixture() {
        QObject::connect(&sleepMode, &SleepMode::labelChanged,
                         [this](const QString& caption, const QString&) { captions << caption; });
    }

    // Opens the dialog from lblSleep, picks the entry and confirms; the dialog closes after its pause.
    void setSleepMode(int index) {
        sleepMode.labelClicked();
        FrmShutdown* dialog = sleepMode.dialog();
        ASSERT_NE(dialog, nullptr);
        dialog->Combo1->setCurrentIndex(index);
        dialog->Command1->click();
        // Ticking the close ticker ends the pause that keeps the dialog open after a confirm.
        tasks::manual(dialog->closeTicker()).tick();
        EXPECT_FALSE(dialog->isVisible());
    }
    // This moves the fake clock only; no ticker fires until a test ticks it.
    void passSeconds(int seconds) { now = now.addSecs(seconds); }
};

} // namespace

// A duration in the settings that is not a number leaves the combo at entry 5, which schedules
// 22:05:00, five minutes on. Entry 16 schedules 23:00:00, an hour on. After 90 s and one tick of
// the 1500 ms clock ticker, both labels move by 90 s.
TEST_F(SleepFixture, TheDialogShowsTheClockAndTheTimeEachEntryGives) {
    settings.write(sleep::kSystemSection, sleep::kDurationKey, u"not a number");
    sleepMode.labelClicked();
    FrmShutdown* dialog = sleepMode.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("临睡状态设置"));
    EXPECT_EQ(dialog->Combo1->currentIndex(), 5);
    EXPECT_TRUE(dialog->Command1->isDefault());
    EXPECT_EQ(dialog->lblbegin->text(), QStringLiteral("当前时间：2026/12/13 22:00:00"));
    EXPECT_EQ(dialog->lblShutdown->text(), QStringLiteral("计划关机时间：2026/12/13 22:05:00"));
    dialog->Combo1->setCurrentIndex(16);
    EXPECT_EQ(dialog->lblShutdown->text(), QStringLiteral("计划关机时间：2026/12/13 23:00:00"));

    passSeconds(90);
    EXPECT_EQ(dialog->clockTicker().interval(), 1500);
    tasks::manual(dialog->clockTicker()).tick();
    EXPECT_EQ(dialog->lblbegin->text(), QStringLiteral("当前时间：2026/12/13 22:01:30"));
    EXPECT_EQ(dialog->lblShutdown->text(), QStringLiteral("计划关机时间：2026/12/13 23:01:30"));

    // "取消" closes it and changes nothing.
    dialog->Command2->click();
    // Cancelling the dialog sets nothing, leaves the volume and playlist alone and sends no
    // caption.
    EXPECT_FALSE(sleepMode.isSet());
    EXPECT_EQ(player.volumeNow, 60);
    EXPECT_EQ(player.playlistSaves, 0);
    EXPECT_TRUE(captions.isEmpty());
}

// Entry 16 is an hour, so the tooltip shows 60:00 at first. Confirming lowers the volume from 60
// to 15, saves the one-key playlist once, and writes the entry, the earlier volume and the
// shutdown command to the System section.
TEST_F(SleepFixture, ConfirmingLowersTheVolumeKeepsThePlaylistAndRemembersTheChoice) {
    sleepMode.labelClicked();
    FrmShutdown* dialog = sleepMode.dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->Combo1->setCurrentIndex(16);
    // After confirming, the buttons are disabled and the starred time stays in view until the 2000
    // ms close ticker fires.
    dialog->Command1->click();
    // The marked time stays two seconds before the dialog closes.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->lblShutdown->text(), QStringLiteral("* 计划关机时间：2026/12/13 23:00:00 *"));
    EXPECT_FALSE(dialog->Command1->isEnabled());
    EXPECT_FALSE(dialog->Command2->isEnabled());
    EXPECT_EQ(dialog->closeTicker().interval(), 2000);
    tasks::manual(dialog->closeTicker()).tick();
    EXPECT_FALSE(dialog->isVisible());

    EXPECT_TRUE(sleepMode.isSet());
    EXPECT_EQ(sleepMode.labelCaption(), QStringLiteral("√"));
    EXPECT_TRUE(sleepMode.labelTooltip().startsWith(QStringLiteral("取消已设置的临睡状态")));
    EXPECT_TRUE(sleepMode.labelTooltip().contains(QStringLiteral("2026/12/13 23:00:00")));
    EXPECT_TRUE(sleepMode.labelTooltip().contains(QStringLiteral("60:00")));
    EXPECT_EQ(player.volumeNow, 15);
    EXPECT_EQ(player.playlistSaves, 1);
    EXPECT_EQ(settings.read(sleep::kSystemSection, sleep::kDurationKey), QStringLiteral("16"));
    EXPECT_EQ(settings.read(sleep::kSystemSection, sleep::kVolumeKey), QStringLiteral("60"));
    EXPECT_EQ(settings.read(sleep::kSystemSection, sleep::kShutdownCommandKey),
              QStringLiteral("systemctl poweroff"));

    // The time left follows in the tooltip.
    passSeconds(600);
    // Ten minutes later a tick of the shutdown ticker updates the tooltip: 3600 − 600 = 3000 s,
    // shown as 50:00.
    tasks::manual(sleepMode.shutdownTicker()).tick();
    EXPECT_TRUE(sleepMode.labelTooltip().contains(QStringLiteral("50:00")));

    // The next dialog starts at the entry chosen this time.
    sleepMode.cancel();
    // After a cancel, the next dialog opens at entry 16, the choice read back from the settings.
    sleepMode.labelClicked();
    ASSERT_NE(sleepMode.dialog(), nullptr);
    EXPECT_EQ(sleepMode.dialog()->Combo1->currentIndex(), 16);
}

// Entry 0 is 30 s. At 10 s in, with 20 s left, the tick opens no alert. One second later it does:
// the alert shows a 20-second countdown to 22:00:30 and stops the shutdown ticker. Nineteen
// countdown ticks bring it to 1 s.
TEST_F(SleepFixture, TheCountdownRunsTheShutdownCommandOnceWhenItReachesZero) {
    settings.write(sleep::kSystemSection, sleep::kShutdownCommandKey, u"/usr/local/bin/off \"a b\"");
    setSleepMode(0); // 30秒
    EXPECT_EQ(sleepMode.alert(), nullptr);
    passSeconds(10); // 20 s left: not yet
    tasks::manual(sleepMode.shutdownTicker()).tick();
    EXPECT_EQ(sleepMode.alert(), nullptr);
    passSeconds(1);
    tasks::manual(sleepMode.shutdownTicker()).tick();
    FrmShutdownAlert* alert = sleepMode.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_FALSE(sleepMode.shutdownTicker().isActive());
    EXPECT_EQ(alert->lblNow->text(), QStringLiteral("关机时间：2026/12/13 22:00:30"));
    EXPECT_EQ(alert->lbl->text(), QStringLiteral("电脑将于20秒后关机，请保存好有关数据！"));
    EXPECT_EQ(alert->lblCancel->toolTip(), QStringLiteral("取消关机！"));
    EXPECT_TRUE(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    for (int i = 0; i < 19; ++i)
        tasks::manual(alert->countdownTicker()).tick();
    EXPECT_EQ(alert->lbl->text(), QStringLiteral("电脑将于1秒后关机，请保存好有关数据！"));
    EXPECT_TRUE(desktop.shutdownCommands.isEmpty());

    // Shutdown is allowed only just before the last tick; the strict fake desktop fails the test
    // on any earlier command.
    desktop.allowShutdown = true;
    tasks::manual(alert->countdownTicker()).tick();
    // The quotes in the settings group "a b" into one argument after the program path. A further
    // tick does not run the command again.
    EXPECT_EQ(desktop.shutdownCommands, (QList<QStringList>{{"/usr/local/bin/off", "a b"}}));
    tasks::manual(alert->countdownTicker()).tick();
    EXPECT_EQ(desktop.shutdownCommands.size(), 1);
    EXPECT_TRUE(prompts.messages().empty());
}

// The same fixture runs both cases, so the volume is set back to 60 at the start of each pass.
TEST_F(SleepFixture, CancellingRunsNothingAndBringsBackTheEarlierVolume) {
    const struct {
        const char* from;
        bool fromAlert;
    } cases[] = {{"lblSleep before the alert", false}, {"the alert's 取消关机", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        player.volumeNow = 60;
        setSleepMode(0);
        EXPECT_EQ(player.volumeNow, 15);
        if (c.fromAlert) {
            // At 15 s in, with 15 s left, the shutdown tick opens the alert; one countdown tick
            // runs before the cancel.
            passSeconds(15);
            tasks::manual(sleepMode.shutdownTicker()).tick();
            ASSERT_NE(sleepMode.alert(), nullptr);
            tasks::manual(sleepMode.alert()->countdownTicker()).tick();
            sleepMode.alert()->lblCancel->clicked();
            // Passes whether the alert is destroyed or only hidden.
            EXPECT_FALSE(sleepMode.alert() && sleepMode.alert()->isVisible());
        } else {
            sleepMode.labelClicked();
        }
        EXPECT_FALSE(sleepMode.isSet());
        EXPECT_EQ(player.volumeNow, 60) << "the volume before sleep mode, not 100";
        EXPECT_EQ(sleepMode.labelCaption(), QString());
        EXPECT_EQ(sleepMode.labelTooltip(), QStringLiteral("进入临睡状态..."));
        EXPECT_FALSE(sleepMode.shutdownTicker().isActive());
        // Time running out afterwards runs nothing (the strict desktop would fail the test).
        passSeconds(60);
        tasks::manual(sleepMode.shutdownTicker()).tick();
        EXPECT_TRUE(desktop.shutdownCommands.isEmpty());
        EXPECT_EQ(captions.last(), QString());
    }
}

// The fake desktop runs the command but returns an error. The test then expects one critical
// message carrying that error, sleep mode no longer set, and the volume left at the lowered 15.
TEST_F(SleepFixture, AShutdownThatFailsIsToldOnceAndTheMusicPlaysOn) {
    desktop.allowShutdown = true;
    desktop.shutdownAnswer =
        Error{ErrorKind::Io, QStringLiteral("关机命令“systemctl”出错（退出码 1），电脑没有关机。")};
    setSleepMode(0);
    passSeconds(11);
    tasks::manual(sleepMode.shutdownTicker()).tick();
    ASSERT_NE(sleepMode.alert(), nullptr);
    FrmShutdownAlert* alert = sleepMode.alert();
    for (int i = 0; i < 20; ++i)
        tasks::manual(alert->countdownTicker()).tick();
    ASSERT_EQ(desktop.shutdownCommands.size(), 1);
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, test::FakePrompts::Kind::Critical);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("电脑没有关机"))) << messages[0].text.toStdString();
    EXPECT_FALSE(sleepMode.isSet());
    EXPECT_EQ(player.volumeNow, 15);
}

// This test uses the real LinuxDesktop. The settings hold a command that starts a shell script,
// and the script writes each argument it receives on its own line to record.txt beside itself.
TEST(SleepModeCommand, TheCountdownRunsTheCommandOfTheSettingsFileWithItsArguments) {
    // A recorder stands in for the shutdown: it writes its arguments to a file.
    QTemporaryDir dir;
    const QString record = dir.filePath("record.txt");
    const QString recorder = dir.filePath("recorder.sh");
    test::writeAll(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/record.txt\"\n");
    // The owner's execute bit lets the script be started directly as the command.
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shell::SettingsFile settings(dir.filePath("LYalbum.ini"));
    settings.write(sleep::kSystemSection, sleep::kShutdownCommandKey,
                   QStringLiteral("\"%1\" now \"a b\" ;reboot").arg(recorder));
    platform::LinuxDesktop desktop;
    test::FakePrompts prompts;
    FakeSleepPlayer player;
    QDateTime now(QDate(2026, 12, 13), QTime(23, 0, 0));
    SleepMode sleepMode(
        SleepModeParts{settings, desktop, prompts, player, tasks::manualTickers(), [&now] { return now; }});

    sleepMode.labelClicked();
    sleepMode.dialog()->Combo1->setCurrentIndex(0);
    sleepMode.dialog()->Command1->click();
    // Fifteen seconds of the 30 have passed, so this tick opens the alert.
    now = now.addSecs(15);
    tasks::manual(sleepMode.shutdownTicker()).tick();
    ASSERT_NE(sleepMode.alert(), nullptr);
    for (int i = 0; i < 19; ++i)
        tasks::manual(sleepMode.alert()->countdownTicker()).tick();
    // After 19 countdown ticks, 1 s remains and the command has not been started.
    EXPECT_FALSE(QFileInfo::exists(record));
    tasks::manual(sleepMode.alert()->countdownTicker()).tick();
    // The command runs beside the window; its record comes when it is done.
    EXPECT_TRUE(QTest::qWaitFor([&record] { return test::readAll(record).endsWith(";reboot\n"); }, 20000));
    EXPECT_EQ(test::readAll(record), QByteArray("now\na b\n;reboot\n"));
    EXPECT_TRUE(prompts.messages().empty());
}
