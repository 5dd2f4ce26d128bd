#include "PlayerKeys.h"

#include "Player.h"

#include <QShortcut>
#include <QWidget>

#include <functional>
#include <vector>

namespace lyalbum::ui {

namespace {

struct KeyBinding {
    QKeySequence key;
    bool repeats; // held down, the volume keeps moving; a song change happens once
    std::function<void(Player&)> run;
};

const std::vector<KeyBinding>& bindings() {
    static const std::vector<KeyBinding> all = [] {
        const auto volumeBy = [](int step) {
            return [step](Player& player) { player.chooseVolume(player.outputVolume() + step); };
        };
        const auto control = [](Qt::Key key) {
            return QKeySequence(QKeyCombination(Qt::ControlModifier, key));
        };
        return std::vector<KeyBinding>{
            {QKeySequence(Qt::Key_MediaTogglePlayPause), false, &Player::playPause},
            {QKeySequence(Qt::Key_MediaPlay), false, &Player::play},
            {QKeySequence(Qt::Key_MediaPause), false, &Player::pause},
            {QKeySequence(Qt::Key_MediaStop), false, &Player::stop},
            {QKeySequence(Qt::Key_MediaPrevious), false, &Player::previous},
            {QKeySequence(Qt::Key_MediaNext), false, &Player::next},
            {control(Qt::Key_Left), false, &Player::previous},
            {control(Qt::Key_Right), false, &Player::next},
            {QKeySequence(Qt::Key_VolumeUp), true, volumeBy(PlayerKeys::kVolumeStep)},
            {QKeySequence(Qt::Key_VolumeDown), true, volumeBy(-PlayerKeys::kVolumeStep)},
            {control(Qt::Key_Up), true, volumeBy(PlayerKeys::kVolumeStep)},
            {control(Qt::Key_Down), true, volumeBy(-PlayerKeys::kVolumeStep)},
        };
    }();
    return all;
}

} // namespace

PlayerKeys::PlayerKeys(Player& player, QWidget& window) : QObject(&window), player_(player) {
    for (const KeyBinding& binding : bindings()) {
        auto* shortcut = new QShortcut(binding.key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(binding.repeats);
        connect(shortcut, &QShortcut::activated, this, [this, run = binding.run] { run(player_); });
    }
}

} // namespace lyalbum::ui
