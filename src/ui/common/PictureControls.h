#pragma once
// Small picture controls of the main window's face: a picture that reports the mouse (toolbar,
// window-button strip, resize grip, fillers), the toolbar's highlight frame, and the graphical
// option buttons that choose the layout.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QMouseEvent;

namespace lyalbum::ui {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // Repeats the picture across the box instead of drawing it once at its size.
    void setTiled(bool tiled);

Q_SIGNALS:
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);
    void doubleClicked(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    bool tiled_ = false;
};

// SP1: a square frame laid over the toolbar; the mouse passes through it.
class HighlightFrame : public QWidget {
    Q_OBJECT
public:
    explicit HighlightFrame(QWidget* parent = nullptr);
    void setBorderColor(const QColor& color);
    QColor borderColor() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor border_ = Qt::white;
};

// A graphical option button: one picture when off, another when chosen, on grey.
class PictureOption : public QAbstractButton {
    Q_OBJECT
public:
    PictureOption(const QIcon& icon, QWidget* parent = nullptr);
    // Tab stops at the checked option of a group only: called once the tab order is set, and
    // whenever the option is checked or unchecked.
    void takeTabIfChecked();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lyalbum::ui
