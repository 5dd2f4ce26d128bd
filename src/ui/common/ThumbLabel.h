#pragma once
// A thumb drawn as a label on a row of its own (the player's progress and volume): a small purple
// block with a white edge, its caption ("|") not drawn. The mouse moves
// it as before; screen readers see a slider with a value and a range, and can set it; with the
// keyboard's focus (Tab) the arrows, Page Up/Down, Home and End move it, and a dotted ring shows it.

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
        int step = 1; // an arrow key's move; Page Up/Down move ten times as far
    };

    explicit ThumbLabel(QWidget* parent = nullptr);
    void setSlider(Slider slider) { slider_ = std::move(slider); }
    const Slider& slider() const { return slider_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Slider slider_;
};

} // namespace lyalbum::ui
