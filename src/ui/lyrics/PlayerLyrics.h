#pragma once
// The lyrics of the song the player plays: the lookup when a song starts and its repeat on each
// of the player's ticks while none were found, following pause, resume, seek and stop, the
// two-second watcher Timer4 (the web search text it finds goes into NowPlaying), and the desktop
// lyrics window fed with the heard line. It reads the song from NowPlaying; the player's events
// reach its slots through connections made in the main window.

#include "core/tasks/Ticker.h"

#include <QObject>

#include <memory>

namespace lyalbum::player {
class NowPlaying;
}

namespace lyalbum::ui {

class DesktopLyrics;
class LyricsController;

struct PlayerLyricsParts {
    player::NowPlaying& state;
    LyricsController& lyrics;
    DesktopLyrics& desktopLyrics;
};

class PlayerLyrics : public QObject {
    Q_OBJECT
public:
    static constexpr int kWatchIntervalMs = 2000;

    explicit PlayerLyrics(const PlayerLyricsParts& parts,
                          const tasks::TickerFactory& tickers = tasks::timerTickers(),
                          QObject* parent = nullptr);
    ~PlayerLyrics() override;

    tasks::Ticker& Timer4() { return *watcher_; }

    // The player's events.
    void songStarted();
    void songShown();
    void songPaused();
    void songResumed();
    void songStopped();
    void songSeeked(qint64 ms);
    void ticked();

    // The watcher's tick; its timer runs only while a song plays (not paused).
    void watch();

Q_SIGNALS:
    // The watcher looked at the playing song (the panel's hints follow).
    void watched();

private:
    bool lookUp(bool fromPlay);

    player::NowPlaying& state_;
    LyricsController& lyrics_;
    DesktopLyrics& desktopLyrics_;
    std::unique_ptr<tasks::Ticker> watcher_;
};

} // namespace lyalbum::ui
