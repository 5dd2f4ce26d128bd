#pragma once
// Keeps the screen and the computer awake while the program needs them: the screen while a
// slideshow runs or a photo is shown full screen, the computer while music plays and while sleep
// mode waits for its own shutdown (an idle suspend would come first and the shutdown never). Each
// inhibitor is asked for once when its first reason comes and released when its last one goes,
// through the desktop.

#include <QObject>

#include <bitset>

namespace lyalbum::platform {
class Desktop;
}

namespace lyalbum::ui {

class KeepAwake : public QObject {
    Q_OBJECT
public:
    enum class Reason { Slideshow, FullScreen, Music, SleepMode, Count };

    explicit KeepAwake(platform::Desktop& desktop, QObject* parent = nullptr);
    // Whatever is held is released.
    ~KeepAwake() override;
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    void set(Reason reason, bool on);

private:
    void apply();

    platform::Desktop& desktop_;
    std::bitset<static_cast<std::size_t>(Reason::Count)> reasons_;
    bool screen_ = false;
    bool computer_ = false;
};

} // namespace lyalbum::ui
