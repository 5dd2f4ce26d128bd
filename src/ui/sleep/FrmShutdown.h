#pragma once
// The dialog FrmShutdown ("临睡状态设置"): how long the music plays before the computer goes off.
// The clock runs while it is open; "设定" marks the shutdown time, shows it for two seconds and
// closes. What setting sleep mode does is the controller's (SleepMode).

#include "core/tasks/Ticker.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace lyalbum::ui {

using Clock = std::function<QDateTime()>;

class FrmShutdown : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{330, 168};

    FrmShutdown(int selectedIndex, Clock clock, const tasks::TickerFactory& tickers,
                QWidget* mainWindow = nullptr);
    ~FrmShutdown() override;

    QFrame* Shape1 = nullptr;
    QLabel* lblbegin = nullptr;
    QLabel* lbl = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* lblShutdown = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    // The clock's timer (1.5 s) and the pause after "设定" (2 s).
    tasks::Ticker& clockTicker() { return *timer1_; }
    tasks::Ticker& closeTicker() { return *closeTimer_; }

Q_SIGNALS:
    // "设定": the chosen entry and the shutdown time it gives, before the two-second pause.
    void confirmed(int durationIndex, const QDateTime& shutdownTime);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshClock();
    void refreshShutdownTime();
    void confirm();

    Clock clock_;
    QDateTime now_;
    std::unique_ptr<tasks::Ticker> timer1_;
    std::unique_ptr<tasks::Ticker> closeTimer_;
};

} // namespace lyalbum::ui
