#include "DesktopLyrics.h"

#include "FrmColor.h"

#include <QDialog>

namespace lyalbum::ui {

DesktopLyrics::DesktopLyrics(shell::SettingsFile& settings, Prompts& prompts, const TickerFactory& tickers,
                             FrmLrc::Transparency transparency, QWidget* dialogParent, RunModal runModal)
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
    window_->setVisible(switch_.caption == u"-");
}

void DesktopLyrics::openSettings() {
    FrmColor dialog(*window_, settings_, prompts_, dialogParent_);
    connect(&dialog, &FrmColor::floatingSwitchChanged, this, &DesktopLyrics::setSwitch);
    runModal_(dialog);
}

void DesktopLyrics::applyMode(bool songHasLyrics) {
    window_->setVisible(floatingLyricsShown(switch_.caption, songHasLyrics));
}

void DesktopLyrics::prepareForSong(const QString& songName, bool songHasLyrics) {
    window_->prepareForSong(songName);
    applyMode(songHasLyrics);
}

void DesktopLyrics::showLine(const QString& line) {
    if (window_->isVisible())
        window_->showLine(line);
}

void DesktopLyrics::lyricsFound() {
    window_->Timer1().stop();
}

void DesktopLyrics::lyricsMissing() {
    window_->Timer1().start();
}

} // namespace lyalbum::ui
