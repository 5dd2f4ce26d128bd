// Sleep mode inside the window: what clearing and exiting do to a scheduled shutdown. The window's
// clock is the test's, its timers are stepped by hand and the desktop only records the command.
#include "MainWindowFixture.h"

#include "ManualTicker.h"

#include "ui/sleep/FrmShutdown.h"
#include "ui/sleep/FrmShutdownAlert.h"
#include "ui/sleep/SleepMode.h"

#include <QComboBox>
#include <QSignalSpy>

namespace lyalbum::test {
namespace {

// Builds the window itself with manual tickers and a clock lambda, so a test moves time by
// changing now_ and fires timers only by calling tick().
class SleepInTheWindow : public MainWindowTest {
protected:
    ui::FrmMain& startWithClock() {
        // The lambda captures this, so each call reads now_ afresh and later changes to now_ reach
        // the window.
        window_ = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_,
                                                tasks::manualTickers(), [this] { return now_; });
        window_->load({});
        window_->show();
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    ui::SleepMode& sleepMode() { return controller<ui::SleepMode>(*window_); }

    // Sleep mode for 30 seconds, as lblSleep and the dialog set it.
    void setThirtySeconds() {
        sleepMode().labelClicked();
        ui::FrmShutdown* dialog = sleepMode().dialog();
        ASSERT_NE(dialog, nullptr);
        // Index 0 is the thirty-second choice.
        dialog->Combo1->setCurrentIndex(0);
        dialog->Command1->click();
        // One tick of the dialog's close ticker lets the dialog finish closing.
        tasks::manual(dialog->closeTicker()).tick();
    }
    // The time passes until the alert shows.
    ui::FrmShutdownAlert* waitForTheAlert() {
        // Advancing the clock 11 seconds and ticking the shutdown ticker once is what makes sleep
        // mode raise its alert.
        now_ = now_.addSecs(11);
        tasks::manual(sleepMode().shutdownTicker()).tick();
        return sleepMode().alert();
    }

    QDateTime now_{QDate(2026, 12, 13), QTime(23, 0, 0)};
};

TEST_F(SleepInTheWindow, ClearingDuringTheAlertLeavesTheCountdownToTheShutdown) {
    ui::FrmMain& window = startWithClock();
    addRow(window, QStringLiteral("(文件)合同.doc"));
    setThirtySeconds();
    QPointer<ui::FrmShutdownAlert> alert = waitForTheAlert();
    ASSERT_TRUE(alert && alert->isVisible());
    QWidget other;
    other.show();

    // Clearing through CSH completes and closes other windows, yet the alert stays up and sleep
    // mode stays set.
    EXPECT_TRUE(window.CSH().complete());
    EXPECT_FALSE(other.isVisible()) << "the other windows still close";
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_TRUE(sleepMode().isSet());
    EXPECT_EQ(control<QLabel>(window, "lblSleep")->text(), QStringLiteral("√"));

    // Nineteen countdown ticks run no command. The desktop is only allowed to shut down before the
    // twentieth tick, so a command on any earlier tick would fail the test.
    for (int i = 0; i < 19; ++i)
        tasks::manual(alert->countdownTicker()).tick();
    EXPECT_TRUE(desktop_.shutdownCommands.isEmpty());
    desktop_.allowShutdown = true;
    tasks::manual(alert->countdownTicker()).tick();
    EXPECT_EQ(desktop_.shutdownCommands, (QList<QStringList>{{"systemctl", "poweroff"}}));
}

TEST_F(SleepInTheWindow, ExitingWhileSetSaysTheShutdownWillNotHappenAndLeavesNothingScheduled) {
    ui::FrmMain& window = startWithClock();
    setThirtySeconds();
    QSignalSpy exited(&window, &ui::FrmMain::exited);
    const FakePrompts::Entry question{
        FakePrompts::Kind::Question,
        QStringLiteral("结束这一段 Happy Time？\r\n\r\n退出后，睡眠模式定好的关机将不会进行。"),
        ui::exitConfirmTitle(QCoreApplication::applicationFilePath())};

    // The first exit is answered no.
    prompts_.answerNext(false);
    window.pressStrip(ui::StripZone::Exit);
    ASSERT_EQ(prompts_.entries().size(), 1u);
    EXPECT_EQ(prompts_.entries()[0], question);
    EXPECT_TRUE(sleepMode().isSet()) << "no keeps sleep mode";

    QPointer<ui::FrmShutdownAlert> alert = waitForTheAlert();
    ASSERT_TRUE(alert && alert->isVisible());
    prompts_.answerNext(true);
    window.pressStrip(ui::StripZone::Exit);
    ASSERT_EQ(prompts_.entries().size(), 2u);
    EXPECT_EQ(prompts_.entries()[1], question);
    // Answering yes emits exited once, clears sleep mode, hides the alert and stops the shutdown
    // ticker.
    EXPECT_EQ(exited.count(), 1);
    EXPECT_FALSE(sleepMode().isSet());
    EXPECT_FALSE(alert && alert->isVisible());
    EXPECT_FALSE(sleepMode().shutdownTicker().isActive());
    // The strict desktop fails the test if anything runs the command from here on.
    if (alert)
        for (int i = 0; i < 20; ++i)
            tasks::manual(alert->countdownTicker()).tick();
    // Even twenty further countdown ticks must record no command.
    EXPECT_TRUE(desktop_.shutdownCommands.isEmpty());
}

} // namespace
} // namespace lyalbum::test
