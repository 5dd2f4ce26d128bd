#pragma once
// The desktop lyrics as the rest of the program sees them: the window FrmLrc, the floating-lyrics
// mode kept as the face of the player panel's switch lblCmd(5), and the appearance dialog FrmColor
// that the switch opens in the automatic modes.

#include "FloatingMode.h"
#include "FrmLrc.h"

#include "core/tasks/Ticker.h"

#include <QObject>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace lyalbum::shell {
class SettingsFile;
}

namespace lyalbum::ui {

class Prompts;

// What the window floats while the song's lyrics have no times.
QString untimedLyricsLine();

class DesktopLyrics : public QObject {
    Q_OBJECT
public:
    // Runs a dialog modally (QDialog::exec in the program; tests answer it themselves).
    using RunModal = std::function<void(QDialog&)>;

    DesktopLyrics(shell::SettingsFile& settings, Prompts& prompts, const tasks::TickerFactory& tickers,
                  FrmLrc::Transparency transparency, QWidget* dialogParent, RunModal runModal);
    ~DesktopLyrics() override;

    FrmLrc& window() { return *window_; }
    // The face of lblCmd(5), as start-up and the appearance settings set it.
    const SwitchFace& floatingSwitch() const { return switch_; }

    // The switch's click (also the tray's "显示/隐藏浮动歌词" and a right click on the window): in an
    // automatic mode the appearance settings open; by hand the window is shown or hidden.
    void switchFloating();
    // The appearance settings (menu "设置桌面歌词..."), modal.
    void openSettings();
    // Whether the window is to float; it is on the desktop only while it has a text.
    bool windowShown() const { return shown_; }
    // Shows or hides the window by the mode.
    void applyMode(bool songHasLyrics);
    // A song starts: the window shows its name at the remembered place, then the mode applies.
    void prepareForSong(const QString& songName, bool songHasLyrics);
    // The line heard, while the window shows.
    void showLine(const QString& line);
    // Lyrics were found (the help texts stop) or there are none (they start).
    void lyricsFound();
    void lyricsMissing();
    // The song's lyrics have no times: one line says so in place of the help texts.
    void lyricsUntimed();
    // The song stopped: nothing is left to say about its lyrics.
    void songStopped();

Q_SIGNALS:
    void floatingSwitchChanged(const lyalbum::ui::SwitchFace& face);

private:
    void setWindowShown(bool shown);
    void mapWindow();
    void setSwitch(const SwitchFace& face);
    void forgetUntimed();

    shell::SettingsFile& settings_;
    Prompts& prompts_;
    QWidget* dialogParent_;
    RunModal runModal_;
    std::unique_ptr<FrmLrc> window_;
    SwitchFace switch_;
    QString line_;         // the line heard last; empty when none is
    bool untimed_ = false; // line_ says that the lyrics have no times
    bool shown_ = false;   // what the mode asks; the window is mapped only while it has a text
};

} // namespace lyalbum::ui
