#pragma once
// The picture area PicK_ShowMe: the picture PicShowMe (a photo, or an information panel for the
// other kinds), the copy PicShowMe2 that stays in view while a zoomed photo is redrawn, the zoom
// bar PicZoom that slides down from the top, and the red play line lbl_playMp3 of the music panel.
// The viewer draws photos into the picture and moves it; the window draws the panels.

#include "ui/common/Canvas.h"

class QFont;

namespace lyalbum::ui {

class ClickableLabel;
class ZoomBar;

class PictureArea : public Canvas {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    // The viewer's surfaces.
    Canvas& picture() const { return *PicShowMe; }
    Canvas& transitionCopy() const { return *PicShowMe2; }
    ZoomBar& zoomBar() const { return *PicZoom; }

    // The picture over the whole area, as every panel is drawn.
    void fillWithPicture();
    // An information panel: the picture over the whole area shows drawing.
    void showPanelDrawing(const QImage& drawing);

    // The play line of the music panel.
    void showPlayLine(const QString& text, const QFont& font, const QColor& colour, const QRect& area);
    void setPlayLineColour(const QColor& colour);
    void hidePlayLine();
    bool playLineShown() const;
    void setPlayLineToolTip(const QString& tooltip);
    QString playLineToolTip() const;
    // The caption the play line shows while the pointer is over it (red, with the hand cursor).
    void showPlayLineHover(const QString& caption);
    QString playLineText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void playLineClicked();
    void playLineDoubleClicked();
    // The pointer moved over the play line with no button down.
    void playLineHovered();

private:
    Canvas* PicShowMe = nullptr;
    ClickableLabel* lbl_playMp3 = nullptr;
    Canvas* PicShowMe2 = nullptr;
    ZoomBar* PicZoom = nullptr;
};

} // namespace lyalbum::ui
