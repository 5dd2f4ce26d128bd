#pragma once
// A picture box that keeps its drawing: a persistent backing image that the program clears, draws
// pictures into and prints text on, painted as it is in paintEvent. Positions are in pixels.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>

namespace lyalbum::ui {

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    // Fills the drawing with the back colour and moves the print position to (0, 0).
    void clear();
    void setBackColor(const QColor& color);
    QColor backColor() const;
    void setForeColor(const QColor& color);
    QColor foreColor() const;
    // Font used by printText (setFont of QWidget stays for child widgets' inheritance).
    void setPrintFont(const QFont& font);
    QFont printFont() const;

    // Draws image stretched over target (pixels), without keeping the aspect ratio; an empty
    // target means the whole canvas.
    void drawImage(const QImage& image, const QRectF& target = {});
    // Prints text at the current print position with the print font and fore colour; the
    // position then moves to the start of the next line, as a picture box does.
    void printText(const QString& text);
    // Prints text aligned in box (pixels) with the print font and fore colour; the print
    // position stays where it was.
    void printTextIn(const QRectF& box, Qt::Alignment alignment, const QString& text);
    void setPrintPosition(const QPointF& position);
    QPointF printPosition() const;
    // Width and height text would take in the print font, in pixels.
    QSizeF textSize(const QString& text) const;

    // The picture as it is now, for tests and for copying into other windows.
    const QImage& image() const;
    // A picture that the canvas shows under its drawing and restores on clear() (a picture box's
    // Picture property); empty by default.
    void setPicture(const QImage& picture);

    // Clears the canvas and has draw make its drawing when it is first needed (painted, read or
    // drawn over) rather than now: thousands of thumbnails out of sight then hold no picture.
    void drawLater(std::function<void(Canvas&)> draw);
    // What the canvas shows, handed to another canvas of the same size (a thumbnail moving with
    // its item) without making a drawing that is still to come.
    struct Drawing {
        QImage image;
        std::function<void(Canvas&)> later;
    };
    Drawing takeDrawing();
    void setDrawing(Drawing drawing);
    // No drawing is held now (one is still to come, or nothing was drawn).
    bool holdsNoPicture() const { return image_.isNull(); }

Q_SIGNALS:
    void clicked(QPoint position);
    void doubleClicked(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A hidden widget gets its resize event only when shown: the drawing follows size() anyway.
    void followSize() const;
    // update(), unless the canvas lies outside its parents' rectangles.
    void updateInSight();
    // Makes the drawing drawLater put off.
    void drawNow() const;

    mutable QImage image_;
    mutable std::function<void(Canvas&)> later_;
    QImage picture_;
    QColor backColor_ = Qt::white;
    QColor foreColor_ = Qt::black;
    QFont printFont_;
    QPointF printPosition_;
};

} // namespace lyalbum::ui
