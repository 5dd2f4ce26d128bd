#pragma once
// The band across the desktop lyrics that takes the mouse where no compositor runs. There the
// window is cut to its letters, and X hands a window the pointer only inside its shape: a drag
// begun between two strokes would reach the window below. The band is an input-only X window (it
// draws nothing, so the gaps stay see-through) laid just under the lyrics window across the
// line; what the mouse does on it is given to the lyrics window as its own mouse events.
//
// Off X (the offscreen platform of the tests) there is no band to lay, but the place it would
// cover and the hand-over of its events are the same.

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <QRect>

#include <cstdint>

class QWidget;

namespace lyalbum::ui {

class InputBand : public QAbstractNativeEventFilter {
public:
    explicit InputBand(QWidget& target);
    ~InputBand() override;
    InputBand(const InputBand&) = delete;
    InputBand& operator=(const InputBand&) = delete;

    // The band in global coordinates, just under the target; an empty rectangle takes it away.
    void cover(const QRect& global);
    QRect area() const { return area_; }

    // A button pressed or released, or the pointer moved with a button held, on the band: the
    // target gets it as its own (a second quick left press also as a double click).
    void deliver(QEvent::Type type, const QPoint& global, Qt::MouseButton button);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void stackUnderTarget();

    QWidget& target_;
    QRect area_;
    Qt::MouseButtons held_;
    QElapsedTimer lastLeftPress_;
    QPoint lastLeftPressAt_;
    std::uint32_t window_ = 0; // the X window; 0 off X
    std::uint32_t cursor_ = 0;
    bool mapped_ = false;
};

} // namespace lyalbum::ui
