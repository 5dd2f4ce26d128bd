#pragma once
// The thumbnail strip PicK_SLT: one square thumbnail PicSltA(n) per item in a row that slides
// sideways, the paging buttons CmdLeft "<" and CmdRight ">" at its ends, and the raised look of
// the selected item's thumbnail. Thumbnail 0 is the template the others are made like, never an
// item. The strip places and moves thumbnails; what is drawn into them is the working-set view's.

#include "ui/common/Canvas.h"

#include <QStringList>

#include <vector>

class QFrame;
class QPushButton;

namespace lyalbum::ui {

class ThumbnailStrip : public Canvas {
    Q_OBJECT
public:
    explicit ThumbnailStrip(QWidget* parent = nullptr);

    // Thumbnails 1 … count, not counting the template.
    int count() const;
    // Thumbnail n (1 ≤ n ≤ count) to draw into, else nullptr.
    Canvas* thumbnail(int n) const;
    // A new last thumbnail made like the template, square to the strip's inner height, right of
    // its predecessor.
    Canvas* appendThumbnail();
    // Every thumbnail goes; the template is parked left of the strip.
    void removeThumbnails();
    void removeLastThumbnail();

    // The measures from the window's layout, known before the strip is first sized (files named
    // on the command line are added before it): the gap between neighbouring thumbnails (the
    // width of the paging buttons) and the side of a thumbnail, in pixels.
    void setMeasures(int gap, int thumbnailSide);
    int gap() const { return gap_; }
    int thumbnailSide() const { return thumbnailSide_; }
    void placeButtons(const QRect& left, const QRect& right);

    // Thumbnail n at the strip's start with the raised look, its neighbours laid out to both sides.
    void showFirst(int n);
    // The thumbnail with the raised look, 0 when none.
    int raisedThumbnail() const { return raisedItem_; }
    // Thumbnails from first on laid out again rightwards (first ≤ 1: from the start).
    void layOutAfter(int first);
    // The last thumbnail at the start, the others laid out leftwards from it.
    void layOutFromEnd();
    // Every thumbnail moves by its own width: right for −1 ("<"), left for +1 (">").
    void slide(int direction);

Q_SIGNALS:
    // "<" (−1) or ">" (+1) was clicked.
    void pageRequested(int direction);
    void thumbnailPressed(int n, Qt::KeyboardModifiers modifiers);
    void thumbnailDoubleClicked(int n);
    // Files dropped on thumbnail n, in order.
    void filesDropped(int n, const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAfterPredecessor(int n);

    // The thumbnails lie on a layer of their own under the paging buttons, so that a new one
    // needs no restacking and clearing drops them all at once (a parent finds a child to take
    // out by looking through all of its children).
    QWidget* row_ = nullptr;
    std::vector<Canvas*> PicSltA; // element 0 is the template
    QPushButton* CmdLeft = nullptr;
    QPushButton* CmdRight = nullptr;
    QFrame* raised_ = nullptr; // laid over the thumbnail it belongs to
    int raisedItem_ = 0;
    int gap_ = 0;
    int thumbnailSide_ = 0;
};

} // namespace lyalbum::ui
