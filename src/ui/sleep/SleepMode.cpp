/*
 * Controls sleep mode. A label click opens FrmShutdown or cancels. Confirming records the choice,
 * lowers the volume, saves the one-key playlist and starts a 1 s ticker. Each tick recomputes the
 * seconds left and refreshes the tooltip; once the alert is due, the ticker stops and
 * FrmShutdownAlert appears. The alert's countdown end runs the shutdown command, and its cancel
 * restores the stored volume. Every path checks set_, and the dialog and alert are tracked with
 * QPointer.
 */
#include "SleepMode.h"

#include "FrmShutdownAlert.h"

#include "core/shell/SettingsFile.h"
#include "core/sleep/SleepSchedule.h"
#include "platform/Desktop.h"
#include "ui/common/Prompts.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace lyalbum::ui {

SleepMode::SleepMode(SleepModeParts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), timerShutDown_(parts_.tickers(1000)) {
    timerShutDown_->onTick = [this] { watchTheTime(); };
}

SleepMode::~SleepMode() {
    // A QPointer becomes null once its window has deleted itself on close, so only a live window
    // is deleted here.
    if (dialog_)
        delete dialog_.data();
    if (alert_)
        delete alert_.data();
}

QString SleepMode::labelCaption() const {
    return set_ ? QStringLiteral("√") : QString();
}

QString SleepMode::labelTooltip() const {
    if (set_) {
        // A negative time left shows as 00:00; 125 s left shows as 02:05.
        const qint64 left = std::max<qint64>(0, sleep::secondsLeft(parts_.clock(), shutdownTime_));
        return QStringLiteral("取消已设置的临睡状态\n计划关机时间：%1（还剩 %2:%3）")
            .arg(sleep::timeText(shutdownTime_))
            .arg(left / 60, 2, 10, QLatin1Char('0'))
            .arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    // After any cancel or failed shutdown, the tooltip uses the other wording.
    return cancelledOnce_ ? QStringLiteral("进入临睡状态...") : QStringLiteral("进入临睡音乐状态...");
}

void SleepMode::announceLabel() {
    Q_EMIT labelChanged(labelCaption(), labelTooltip());
}

void SleepMode::labelClicked() {
    if (set_)
        cancel();
    else
        openDialog();
}

void SleepMode::openDialog() {
    // Only one dialog at a time: a visible one is brought to the front instead of making another.
    if (dialog_ && dialog_->isVisible()) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    auto* dialog = new FrmShutdown(sleep::storedDurationIndex(parts_.settings), parts_.clock, parts_.tickers,
                                   parts_.dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
    connect(dialog, &FrmShutdown::confirmed, this, &SleepMode::setSleepMode);
    // open() shows the dialog without blocking, and the dialog deletes itself when closed.
    dialog->open();
}

void SleepMode::setSleepMode(int durationIndex, const QDateTime& shutdownTime) {
    shutdownTime_ = shutdownTime;
    set_ = true;
    // The volume is stored before it is lowered, so cancel can restore it.
    const int volumeBefore = parts_.player.volume();
    sleep::rememberChoice(parts_.settings, durationIndex, volumeBefore);
    // Written the first time, so the user can find where to change it.
    if (parts_.settings.read(sleep::kSystemSection, sleep::kShutdownCommandKey).trimmed().isEmpty())
        parts_.settings.write(sleep::kSystemSection, sleep::kShutdownCommandKey,
                              sleep::kDefaultShutdownCommand);
    parts_.player.setVolume(sleep::kSleepVolume);
    parts_.player.saveOneKeyPlaylist();
    timerShutDown_->start();
    announceLabel();
    // Checks at once after starting the ticker, so a due alert does not wait a whole second.
    watchTheTime();
}

void SleepMode::watchTheTime() {
    if (!set_) {
        timerShutDown_->stop();
        return;
    }
    const qint64 left = sleep::secondsLeft(parts_.clock(), shutdownTime_);
    if (!sleep::alertIsDue(left)) {
        announceLabel(); // the time left in the tooltip
        return;
    }
    // Stopping here means only one alert is made per setting.
    timerShutDown_->stop();
    showAlert();
}

void SleepMode::showAlert() {
    auto* alert = new FrmShutdownAlert(shutdownTime_, parts_.tickers);
    alert_ = alert;
    connect(alert, &FrmShutdownAlert::cancelRequested, this, &SleepMode::cancel);
    connect(alert, &FrmShutdownAlert::countdownEnded, this, &SleepMode::shutDown);
    const QScreen* screen = parts_.dialogParent && parts_.dialogParent->screen()
                                ? parts_.dialogParent->screen()
                                : QGuiApplication::primaryScreen();
    if (screen)
        alert->placeOn(screen->availableGeometry());
    alert->show();
}

void SleepMode::shutDown() {
    // A cancel that arrives before the countdown ends leaves the computer running.
    if (!set_)
        return;
    const Result<QStringList> command = sleep::shutdownCommand(parts_.settings);
    if (!command) {
        shutdownFailed(command.error().message);
        return;
    }
    // The command may take its time (a slow system, a password prompt): the window goes on.
    parts_.desktop.runShutdownCommand(command.value(),
                                      [self = QPointer<SleepMode>(this)](Result<void> result) {
                                          // The result can arrive after this object is gone; the
                                          // QPointer is then null and the result is ignored.
                                          if (self && !result.ok())
                                              self->shutdownFailed(result.error().message);
                                      });
}

void SleepMode::shutdownFailed(const QString& message) {
    // The music goes on at the sleep volume; sleep mode is over.
    set_ = false;
    cancelledOnce_ = true;
    announceLabel();
    parts_.prompts.message(PromptIcon::Critical, QStringLiteral("电脑没有关机：") + message);
}

void SleepMode::cancel() {
    if (!set_)
        return;
    set_ = false;
    cancelledOnce_ = true;
    if (alert_) {
        // Signals from the closing alert no longer reach this object.
        alert_->disconnect(this);
        alert_->close();
    }
    timerShutDown_->stop();
    // The volume is restored only if one was stored; otherwise it stays at the sleep volume.
    if (const auto volume = sleep::storedVolume(parts_.settings))
        parts_.player.setVolume(*volume);
    announceLabel();
}

} // namespace lyalbum::ui
