#include "DesktopLyrics.h"

#include "FrmColor.h"

#include <QDialog>

#include <utility>

namespace lyalbum::ui {

QString untimedLyricsLine() {
    return QStringLiteral("这首歌的歌词没有时间，不能同步显示");
}

DesktopLyrics::DesktopLyrics(shell::SettingsFile& settings, Prompts& prompts,
                             const tasks::TickerFactory& tickers, FrmLrc::Transparency transparency,
                             QWidget* dialogParent, RunModal runModal)
    : settings_(settings), prompts_(prompts), dialogParent_(dialogParent), runModal_(std::move(runModal)),
      window_(std::make_unique<FrmLrc>(settings, tickers, transparency)),
      switch_(floatingSwitchFace(settings)) {
    connect(window_.get(), &FrmLrc::switchRequested, this, &DesktopLyrics::switchFloating);
}

DesktopLyrics::~DesktopLyrics() = default;

void DesktopLyrics::setSwitch(const SwitchFace& face) {
    switch_ = face;
    Q_EMIT floatingSwitchChanged(switch_);
}

void DesktopLyrics::switchFloating() {
    if (isAutomaticFloatingMode(switch_.caption)) {
        openSettings();
        return;
    }
    setSwitch(toggleManualFloating(switch_.caption, settings_));
    setWindowShown(switch_.caption == u"-");
}

void DesktopLyrics::setWindowShown(bool shown) {
    const bool appears = shown && !shown_;
    shown_ = shown;
    // A window that appears shows the line heard, not what it held before.
    if (appears && !line_.isEmpty())
        window_->showLine(line_);
    mapWindow();
}

void DesktopLyrics::mapWindow() {
    // An empty line fits the window to a pixel or two that would stay on the desktop as stray dots.
    // Where the desktop places windows itself, one taken off would come back somewhere else: it
    // stays, see-through, until there is a line again.
    window_->setVisible(shown_ && (!window_->text().isEmpty() || window_->placedByDesktop()));
}

void DesktopLyrics::openSettings() {
    FrmColor dialog(*window_, settings_, prompts_, dialogParent_);
    connect(&dialog, &FrmColor::floatingSwitchChanged, this, &DesktopLyrics::setSwitch);
    runModal_(dialog);
}

void DesktopLyrics::applyMode(bool songHasLyrics) {
    setWindowShown(floatingLyricsShown(switch_.caption, songHasLyrics));
}

void DesktopLyrics::prepareForSong(const QString& songName, bool songHasLyrics) {
    window_->prepareForSong(songName);
    applyMode(songHasLyrics);
    // The song's name stands until a line is heard: after a resume the line heard stays.
    if (!line_.isEmpty() && shown_)
        window_->showLine(line_);
    mapWindow();
}

void DesktopLyrics::showLine(const QString& line) {
    line_ = line.isEmpty() && untimed_ ? untimedLyricsLine() : line;
    if (!shown_)
        return;
    window_->showLine(line);
    mapWindow();
}

void DesktopLyrics::forgetUntimed() {
    if (std::exchange(untimed_, false))
        line_.clear();
}

void DesktopLyrics::lyricsFound() {
    forgetUntimed();
    window_->setHelpTextsWanted(false);
}

void DesktopLyrics::lyricsMissing() {
    forgetUntimed();
    window_->setHelpTextsWanted(true);
}

void DesktopLyrics::lyricsUntimed() {
    window_->setHelpTextsWanted(false);
    untimed_ = true;
    showLine(QString());
}

void DesktopLyrics::songStopped() {
    forgetUntimed();
    showLine(QString());
}

} // namespace lyalbum::ui
