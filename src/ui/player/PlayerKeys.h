#pragma once
// The player's keys while the main window has the focus: the keyboard's media keys (play, pause,
// play/pause, stop, next, previous), its volume keys, and Ctrl+← / Ctrl+→ for previous and next,
// Ctrl+↑ / Ctrl+↓ for the volume. Each runs the command the player panel runs. A text box that
// moves by words (the notes box) keeps Ctrl+← and Ctrl+→ for itself. Outside the window the
// desktop sends its media keys through MPRIS.

#include <QObject>

class QWidget;

namespace lyalbum::ui {

class Player;

class PlayerKeys : public QObject {
    Q_OBJECT
public:
    // One press of a volume key moves the volume by this much (0…100).
    static constexpr int kVolumeStep = 5;

    PlayerKeys(Player& player, QWidget& window);

private:
    Player& player_;
};

} // namespace lyalbum::ui
