/*
 * Keeps the reasons for staying awake in a bit set and turns them into two inhibitors through the
 * desktop: Slideshow or FullScreen hold the screen, and Music or SleepMode hold the computer.
 * apply calls the desktop only when an inhibitor's wanted state differs from the one last asked
 * for. Setting a reason that is already set, or clearing one already clear, therefore calls the
 * desktop for nothing.
 */
#include "KeepAwake.h"

#include "platform/Desktop.h"

namespace lyalbum::ui {

namespace {

const QString kScreenReason = QStringLiteral("正在放幻灯片或全屏看照片");
const QString kComputerReason = QStringLiteral("正在播放音乐或等待睡眠模式关机");

} // namespace

KeepAwake::KeepAwake(platform::Desktop& desktop, QObject* parent) : QObject(parent), desktop_(desktop) {}

KeepAwake::~KeepAwake() {
    // Clearing every reason and applying releases whatever is still held before the object goes.
    reasons_.reset();
    apply();
}

void KeepAwake::set(Reason reason, bool on) {
    reasons_.set(static_cast<std::size_t>(reason), on);
    apply();
}

void KeepAwake::apply() {
    const auto has = [this](Reason reason) { return reasons_.test(static_cast<std::size_t>(reason)); };
    const bool screen = has(Reason::Slideshow) || has(Reason::FullScreen);
    const bool computer = has(Reason::Music) || has(Reason::SleepMode);
    if (screen != screen_) {
        screen_ = screen;
        desktop_.keepAwake(platform::Awake::Screen, screen, kScreenReason);
    }
    if (computer != computer_) {
        computer_ = computer;
        desktop_.keepAwake(platform::Awake::Computer, computer, kComputerReason);
    }
}

} // namespace lyalbum::ui
