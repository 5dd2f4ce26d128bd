#pragma once
// The lyrics of the song the player plays: the lookup when a song starts and its repeat on each
// Timer2 tick while none were found, following pause, resume, seek and stop, the two-second
// watcher Timer4 and the tooltips it sets, and the player panel's lyrics labels (lblLRC,
// lblFindLrc, the switches lblCmd(5) and lblCmd(6)) with the desktop lyrics window.

#include "ui/common/Ticker.h"
#include "ui/player/Player.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lyalbum::ui {

class DesktopLyrics;
class LyricsController;
class PictureArea;
class PlayerPanel;

struct PlayerLyricsParts {
    PlayerPanel& panel;
    PictureArea& area;
    Player& player;
    LyricsController& lyrics;
    DesktopLyrics& desktopLyrics;
};

class PlayerLyrics : public QObject {
    Q_OBJECT
public:
    static constexpr int kWatchIntervalMs = 2000;

    explicit PlayerLyrics(const PlayerLyricsParts& parts, const TickerFactory& tickers = timerTickers(),
                          QObject* parent = nullptr);
    ~PlayerLyrics() override;

    Ticker& Timer4() { return *watcher_; }

    // The switches as their settings stand: lblCmd(5)'s face, lblCmd(6)'s caption.
    void refreshSwitches();
    // The watcher's tick: only while music plays.
    void watch();

private:
    void songStarted(const PlayedSong& song);
    void songShown();
    void songStopped();
    void repeatLookup();
    bool lookUp(const PlayedSong& song, bool fromPlay);

    PlayerPanel& panel_;
    PictureArea& area_;
    Player& player_;
    LyricsController& lyrics_;
    DesktopLyrics& desktopLyrics_;
    std::unique_ptr<Ticker> watcher_;
    std::optional<PlayedSong> song_;
};

} // namespace lyalbum::ui
