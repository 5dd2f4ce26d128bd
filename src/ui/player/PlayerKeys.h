#pragma once
// The player's keys while the main window has the focus: the keyboard's media keys (play, pause,
// play/pause, stop, next, previous), its volume keys, and Ctrl+← / Ctrl+→ for previous and next,
// Ctrl+↑ / Ctrl+↓ for the volume. Each runs the Playback command the player panel runs, with the
// row the list has selected, except that play on a stopped player plays a song where the panel
// would open a photo row (Playback::togglePlaying). A text box that moves by words (the notes box) keeps
// Ctrl+← and Ctrl+→ for itself. Outside the window the desktop sends its media keys through MPRIS.

#include <QObject>

#include <functional>

class QWidget;

namespace lyalbum::playback {
class Playback;
}

namespace lyalbum::ui {

class PlayerKeys : public QObject {
    Q_OBJECT
public:
    // One press of a volume key moves the volume by this much (0…100).
    static constexpr int kVolumeStep = 5;

    PlayerKeys(playback::Playback& playback, std::function<int()> selectedRow, QWidget& window);

private:
    playback::Playback& playback_;
    std::function<int()> selectedRow_;
};

} // namespace lyalbum::ui
