#pragma once
// A label used as a button: the hand cursor while the mouse is over it and no button is down,
// and a clicked signal. Screen readers see a button named by its tooltip (or its text) with a
// press action. Given a focus policy, it takes the keyboard's focus, shows the focus ring and is
// clicked by Space or Enter.

#include <QLabel>

namespace lyalbum::ui {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

    // As a click: what a screen reader's press action does.
    void click();

Q_SIGNALS:
    // The left button went down over it (before any click).
    void pressed();
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The name a screen reader speaks: the accessible name, else the tooltip's words, else the text.
QString accessibleNameOf(const ClickableLabel& label);

} // namespace lyalbum::ui
