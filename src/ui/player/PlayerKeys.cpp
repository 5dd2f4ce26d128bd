/*
 * Maps keys to Playback commands. A fixed table of bindings is built once, on first use. Each
 * PlayerKeys then makes one window-wide shortcut per binding. Each shortcut runs its binding with
 * the Playback and the row that selectedRow reports at the moment of the press. Unlike
 * installWindowKeys, these shortcuts do not check the focus or a dialog.
 */
#include "PlayerKeys.h"

#include "playback/Playback.h"

#include <QShortcut>
#include <QWidget>

#include <functional>
#include <vector>

namespace lyalbum::ui {

namespace {

// run takes the selected row; only togglePlaying uses it, while the volume and alone commands drop
// it.
struct KeyBinding {
    QKeySequence key;
    bool repeats; // held down, the volume keeps moving; a song change happens once
    std::function<void(playback::Playback&, int selectedRow)> run;
};

const std::vector<KeyBinding>& bindings() {
    static const std::vector<KeyBinding> all = [] {
        // Each press reads the current volume and passes it plus the step to chooseVolume as it
        // stands: 97 with the up key gives 102.
        const auto volumeBy = [](int step) {
            return [step](playback::Playback& playback, int) {
                playback.chooseVolume(playback.outputVolume() + step);
            };
        };
        const auto control = [](Qt::Key key) {
            return QKeySequence(QKeyCombination(Qt::ControlModifier, key));
        };
        using playback::Playback;
        // Adapts a Playback command without arguments to the binding's signature, dropping the
        // row.
        const auto alone = [](void (Playback::*command)()) {
            return [command](Playback& playback, int) { (playback.*command)(); };
        };
        return std::vector<KeyBinding>{
            // XF86AudioPlay is the keyboard's one play/pause key: it pauses too.
            {QKeySequence(Qt::Key_MediaPlay), false, &Playback::togglePlaying},
            {QKeySequence(Qt::Key_MediaTogglePlayPause), false, &Playback::togglePlaying},
            {QKeySequence(Qt::Key_MediaPause), false, alone(&Playback::pause)},
            {QKeySequence(Qt::Key_MediaStop), false, alone(&Playback::stop)},
            {QKeySequence(Qt::Key_MediaPrevious), false, alone(&Playback::previous)},
            {QKeySequence(Qt::Key_MediaNext), false, alone(&Playback::next)},
            {control(Qt::Key_Left), false, alone(&Playback::previous)},
            {control(Qt::Key_Right), false, alone(&Playback::next)},
            {QKeySequence(Qt::Key_VolumeUp), true, volumeBy(PlayerKeys::kVolumeStep)},
            {QKeySequence(Qt::Key_VolumeDown), true, volumeBy(-PlayerKeys::kVolumeStep)},
            {control(Qt::Key_Up), true, volumeBy(PlayerKeys::kVolumeStep)},
            {control(Qt::Key_Down), true, volumeBy(-PlayerKeys::kVolumeStep)},
        };
    }();
    return all;
}

} // namespace

PlayerKeys::PlayerKeys(playback::Playback& playback, std::function<int()> selectedRow, QWidget& window)
    : QObject(&window), playback_(playback), selectedRow_(std::move(selectedRow)) {
    for (const KeyBinding& binding : bindings()) {
        auto* shortcut = new QShortcut(binding.key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        // Only the volume bindings repeat while held.
        shortcut->setAutoRepeat(binding.repeats);
        connect(shortcut, &QShortcut::activated, this,
                [this, run = binding.run] { run(playback_, selectedRow_()); });
    }
}

} // namespace lyalbum::ui
