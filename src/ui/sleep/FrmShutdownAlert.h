#pragma once
// The alert FrmShutdown_Alert: twenty seconds before the computer goes off it floats on top of
// everything, counts down, and offers "取消关机！". Only its picture shows; the window around it is
// transparent (a shape cut from the picture where no compositor runs).

#include "core/tasks/Ticker.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class QLabel;

namespace lyalbum::ui {

class ClickableLabel;

class FrmShutdownAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{360, 96};

    FrmShutdownAlert(const QDateTime& shutdownTime, const tasks::TickerFactory& tickers);
    ~FrmShutdownAlert() override;

    int countdown() const { return countdown_; }
    tasks::Ticker& countdownTicker() { return *timer1_; }
    // Centred across the screen, 410 twips from its top.
    void placeOn(const QRect& screen);

    QWidget* Picture1 = nullptr;
    QLabel* lblNow = nullptr;
    QLabel* lbl = nullptr;
    ClickableLabel* lblCancel = nullptr;

Q_SIGNALS:
    // The countdown reached 0; the window closes itself.
    void countdownEnded();
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    void showCountdown();

    QDateTime shutdownTime_;
    int countdown_;
    std::unique_ptr<tasks::Ticker> timer1_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace lyalbum::ui
