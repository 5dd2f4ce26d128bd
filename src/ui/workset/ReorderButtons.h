#pragma once
// The four reorder buttons CmdUpDown(0 … 3) under the list: to the top, up one, down one, to the
// bottom. They stand on the window itself (between them the window is dragged), so this owner is
// not a widget: it makes them on the window it is given and places and reports them.

#include <QObject>
#include <QRect>

#include <array>
#include <functional>

class QWidget;

namespace lyalbum::ui {

class PictureBox;

class ReorderButtons : public QObject {
    Q_OBJECT
public:
    explicit ReorderButtons(QWidget* window);

    // Pixels on the window, buttons 0 … 3.
    void place(const std::array<QRect, 4>& areas);
    void setVisible(bool visible);
    // Top, up, down, bottom: the order the keyboard's focus goes through them.
    std::array<QWidget*, 4> tabStops() const;
    // The tool tip of a button, asked for each time it is shown (it names the selected row).
    void setToolTipSource(std::function<QString(int button)> source) { toolTipSource_ = std::move(source); }

Q_SIGNALS:
    // Left button released on button 0 … 3.
    void pressed(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<PictureBox*, 4> CmdUpDown{};
    std::function<QString(int button)> toolTipSource_;
};

} // namespace lyalbum::ui
