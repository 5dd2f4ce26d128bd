#pragma once
// A thumb drawn as a label on a row of its own (the player's progress and volume). The mouse moves
// it as before; screen readers see a slider with a value and a range, and can set it.

#include <QLabel>

#include <functional>

namespace lyalbum::ui {

class ThumbLabel : public QLabel {
    Q_OBJECT
public:
    struct Slider {
        std::function<int()> value;
        std::function<int()> maximum; // the minimum is 0
        std::function<void(int)> choose;
    };

    explicit ThumbLabel(QWidget* parent = nullptr);
    void setSlider(Slider slider) { slider_ = std::move(slider); }
    const Slider& slider() const { return slider_; }

private:
    Slider slider_;
};

} // namespace lyalbum::ui
