#pragma once
// The player's face: binds the player panel, the list, the picture area's play line, the prompts
// and the floating tips to Playback, which holds the player's logic, and to NowPlaying, which the
// panel draws from. The panel's commands go to Playback with the row the user has selected; what
// Playback tells (a song shown or stopped, a song that cannot be played, no sound output) becomes
// what the user sees. The playlist commands (save, import, the one-key list, m3u lists) live here
// too, as they are dialogs and rows.

#include "core/tasks/BackgroundTask.h"

#include <QObject>
#include <QString>

#include <functional>

namespace lyalbum::player {
class NowPlaying;
struct PlaylistRead;
} // namespace lyalbum::player
namespace lyalbum::playback {
class Playback;
}
namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class BusyState;
class FloatTips;
class InfoPanels;
class ListPanel;
class PictureArea;
class PlayerPanel;
class Prompts;
class WorksetView;

struct PlayerParts {
    PlayerPanel& panel;
    ListPanel& list;
    PictureArea& area;
    WorksetView& worksetView;
    workset::WorkingSet& set;
    shell::AppContext& context;
    Prompts& prompts;
    playback::Playback& playback;
    const player::NowPlaying& state;
    InfoPanels& infoPanels;
    FloatTips& tips;
    BusyState& busy;
};

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(const PlayerParts& parts, QObject* parent = nullptr);
    ~Player() override;

    // The panel's first state at start-up: tooltips, the lyrics switch from its setting, the
    // volume restored from the settings file, the stopped face, the loop off, the random label.
    void drawFirstState();

    // The commands of lblCmd: 0 play/pause/resume, 1 stop, 2 previous, 3 next, 4 open a playlist.
    void command(int index);
    // Play/pause with the row the list has selected.
    void playPause();

    // lblName pressed: the list scrolls to the playing song without restarting it.
    void showPlayingSongInList();

    // Playlists. The save dialog ("保存音乐播放清单..."); the one-key list (lbl_onekeymp3 imports
    // it); open a playlist (lblCmd(4)). Importing runs off the window's thread and then says how
    // many rows it added; false when an import is running already.
    void savePlaylistThroughDialog();
    void importOneKeyPlaylist();
    void openPlaylist();
    bool importPlaylist(const QString& path, std::function<void(int added)> then = {});
    bool importing() const;
    // Waits for an import and takes in its lines and answer now (tests, the exit path).
    void settleImport();

private:
    void connectPanel();
    void connectPlayback();
    void showSong(bool startedNow);
    void songStopped();
    void showPendingTip();
    void openImported(int firstNewRow, bool random);
    // After an import: the working set's limit reached, lines skipped, paths with a line break.
    void tellSkippedLines(const player::PlaylistRead& read, int added);

    PlayerPanel& panel_;
    ListPanel& list_;
    PictureArea& area_;
    WorksetView& worksetView_;
    workset::WorkingSet& set_;
    shell::AppContext& context_;
    Prompts& prompts_;
    playback::Playback& playback_;
    const player::NowPlaying& state_;
    InfoPanels& infoPanels_;
    FloatTips& tips_;
    BusyState& busy_;
    tasks::BackgroundTask importing_;

    QString pendingTip_;          // a window not shown yet takes it at the next tick
    bool choosingVolume_ = false; // the panel's own thumb is where the user put it
};

} // namespace lyalbum::ui
