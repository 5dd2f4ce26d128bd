#pragma once
// Sleep mode: the user falls asleep to music. Setting it (through FrmShutdown) lowers the volume
// to 15, keeps the playlist for the one-key import, and switches the computer off at the chosen
// time, after a 20-second alert in which it can still be cancelled. The program counts those
// seconds itself and then runs the shutdown command of the settings file through the desktop.
//
// The controller draws nothing of the player panel: it says what lblSleep shows (labelChanged)
// and is told when lblSleep is clicked (labelClicked).

#include "FrmShutdown.h"
#include "FrmShutdownAlert.h"

#include "core/tasks/Ticker.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>

namespace lyalbum::shell {
class SettingsFile;
}
namespace lyalbum::platform {
class Desktop;
}

namespace lyalbum::ui {

class Prompts;

// What sleep mode asks of the player.
class SleepPlayer {
public:
    virtual ~SleepPlayer() = default;
    // The output volume 0..100 and setting it (the panel's volume thumb follows).
    virtual int volume() const = 0;
    virtual void setVolume(int percent) = 0;
    // Saves the one-key playlist (nothing when the working set is empty).
    virtual void saveOneKeyPlaylist() = 0;
};

struct SleepModeParts {
    shell::SettingsFile& settings;
    platform::Desktop& desktop;
    Prompts& prompts;
    SleepPlayer& player;
    tasks::TickerFactory tickers;
    Clock clock;
    QWidget* dialogParent = nullptr;
};

class SleepMode : public QObject {
    Q_OBJECT
public:
    explicit SleepMode(SleepModeParts parts, QObject* parent = nullptr);
    ~SleepMode() override;

    bool isSet() const { return set_; }
    QDateTime shutdownTime() const { return shutdownTime_; }
    // What lblSleep shows now: "√" while set, and its tooltip.
    QString labelCaption() const;
    QString labelTooltip() const;

    // lblSleep clicked: the settings dialog when sleep mode is off, cancelling when it is on.
    void labelClicked();
    // Leaves sleep mode: the alert closes, nothing is run, the earlier volume comes back.
    void cancel();

    // For tests: the windows and timers that are open now.
    FrmShutdown* dialog() const { return dialog_; }
    FrmShutdownAlert* alert() const { return alert_; }
    tasks::Ticker& shutdownTicker() { return *timerShutDown_; }

Q_SIGNALS:
    void labelChanged(const QString& caption, const QString& tooltip);

private:
    void openDialog();
    void setSleepMode(int durationIndex, const QDateTime& shutdownTime);
    void watchTheTime();
    void showAlert();
    void shutDown();
    void shutdownFailed(const QString& message);
    void announceLabel();

    SleepModeParts parts_;
    std::unique_ptr<tasks::Ticker> timerShutDown_;
    QPointer<FrmShutdown> dialog_;
    QPointer<FrmShutdownAlert> alert_;
    QDateTime shutdownTime_;
    bool set_ = false;
    bool cancelledOnce_ = false;
};

} // namespace lyalbum::ui
