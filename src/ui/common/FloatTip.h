#pragma once
// The floating first-use hints: a small always-on-top bubble FrmTip over the main window, out of
// sight while a modal dialog is open. Each of the three hints can be switched off for good with
// its "不再提示" link.

#include "core/tasks/Ticker.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace lyalbum::shell {
class SettingsFile;
}

namespace lyalbum::ui {

class ClickableLabel;
enum class Layout;

// The hint a key names (compared in lower case): "SLT" ①, "LST" ②, "SLIDE" ③; any other key names
// none.
enum class TipHint { DropOnThumbnail, DropOnList, Slideshow, None };
TipHint tipHintFromKey(QStringView key);
// "提示①", "提示②", "提示③"; empty for None.
QString tipNumber(TipHint hint);
// The key under "Default" whose value "Y" switches the hint off; empty for None.
QString tipSettingsKey(TipHint hint);

// Where the bubble goes (twips, on the screen) for a main window and a screen (twips). The drop
// hints stay inside the window's frame.
QPoint tipPosition(TipHint hint, const QRect& mainWindow, QSize bubble, const QRect& screen);

// The drop hint that the music and file panels show for a layout: ① in A and C, ② in B, none in D.
struct TipRequest {
    QString title;
    QString text;
    QString key;
};
std::optional<TipRequest> dropTipForLayout(Layout layout);
TipRequest slideshowTip();
TipRequest fullScreenTip();

class FrmTip : public QWidget {
    Q_OBJECT
public:
    // owner: the main window, whose geometry places the bubble and which keeps it on top of itself.
    // Timer1 comes from makeTicker.
    FrmTip(shell::SettingsFile& settings, QWidget* owner,
           const tasks::TickerFactory& makeTicker = tasks::timerTickers());

    // Sets the text; unless the hint is switched off, sets the number and title and moves the
    // bubble to the hint's place; then shows it, or, while a modal dialog is open, once that
    // closes. False when the hint is switched off (nothing shown). A key that names no hint keeps
    // the title line and the place as they were; an empty key is a notice: its title as
    // given, at hint ①'s place, with nothing to switch off.
    bool present(const QString& title, const QString& text, QStringView key, const QRect& mainWindowPixels,
                 const QRect& screenPixels);
    // Moves the bubble to hint ①'s place, as every layout pass does.
    void placeBeside(const QRect& mainWindowPixels, const QRect& screenPixels);

    QLabel* lblA = nullptr;
    QLabel* LblB = nullptr;
    ClickableLabel* lblClose = nullptr;
    ClickableLabel* lbl_NoShowAgain = nullptr;
    QLabel* PicTip = nullptr;
    // Runs while the bubble is shown.
    tasks::Ticker& Timer1() { return *timer1_; }

    // One tick of Timer1: a shown bubble closes on the 16th tick after it appeared.
    void tick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void switchOff();

    shell::SettingsFile& settings_;
    std::unique_ptr<tasks::Ticker> timer1_;
    int ticks_ = 1;
    bool dragging_ = false;
    bool waitsForDialog_ = false; // kept out of sight by a modal dialog, shown when it goes
    QPoint dragFrom_;
};

} // namespace lyalbum::ui
