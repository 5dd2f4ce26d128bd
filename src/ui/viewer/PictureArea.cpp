/*
 * Builds the picture area of the main panel. The outer Canvas holds the picture PicShowMe, the
 * play-line label lbl_playMp3 on the picture, a hidden second Canvas and a hidden ZoomBar. Its
 * methods size the picture, draw panel images, and show, hide, recolour and re-caption the play
 * line. The label's click and double-click are forwarded as playLineClicked and
 * playLineDoubleClicked. The event filter turns mouse moves without a button into playLineHovered.
 */
#include "PictureArea.h"

#include "ZoomBar.h"

#include "ui/common/AccessibleRole.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/FocusRing.h"
#include "ui/common/PanelLook.h"
#include "ui/common/PlainText.h"

#include <QMouseEvent>

namespace lyalbum::ui {

PictureArea::PictureArea(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicK_ShowMe"));
    setBackColor(kListPink);
    clear();
    PicShowMe = new Canvas(this);
    PicShowMe->setObjectName(QStringLiteral("PicShowMe"));
    PicShowMe->setBackColor(kListPink);
    PicShowMe->clear();
    PicShowMe->setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(*PicShowMe, QAccessible::Graphic); // before the name, which asks for the role
    PicShowMe->setAccessibleName(QStringLiteral("照片"));
    new FocusRing(*PicShowMe); // a child of the picture
    lbl_playMp3 = new ClickableLabel(PicShowMe);
    lbl_playMp3->setObjectName(QStringLiteral("lbl_playMp3"));
    lbl_playMp3->setAlignment(Qt::AlignCenter);
    lbl_playMp3->hide();
    connect(lbl_playMp3, &ClickableLabel::clicked, this, &PictureArea::playLineClicked);
    connect(lbl_playMp3, &ClickableLabel::doubleClicked, this, &PictureArea::playLineDoubleClicked);
    // Mouse tracking is needed so that moves without a pressed button reach the event filter at
    // all.
    lbl_playMp3->setMouseTracking(true);
    lbl_playMp3->installEventFilter(this);

    PicShowMe2 = new Canvas(this);
    PicShowMe2->setObjectName(QStringLiteral("PicShowMe2"));
    // PicShowMe2 takes the same background colour as PicShowMe.
    PicShowMe2->setBackColor(PicShowMe->backColor());
    PicShowMe2->hide();
    PicZoom = new ZoomBar(this);
    PicZoom->setObjectName(QStringLiteral("PicZoom"));
    PicZoom->hide();
}

void PictureArea::fillWithPicture() {
    // Only the inner picture is resized to fill this area; the play line keeps whatever area it
    // was given.
    PicShowMe->setGeometry(0, 0, width(), height());
}

void PictureArea::showPanelDrawing(const QImage& drawing) {
    PicShowMe->clear();
    PicShowMe->drawImage(drawing);
}

void PictureArea::showPlayLine(const QString& text, const QFont& font, const QColor& colour,
                               const QRect& area) {
    lbl_playMp3->setFont(font);
    // The colour goes through the label's WindowText palette entry.
    setPlayLineColour(colour);
    lbl_playMp3->setGeometry(area);
    setPlainText(*lbl_playMp3, text);
    lbl_playMp3->show();
}

void PictureArea::setPlayLineColour(const QColor& colour) {
    QPalette palette = lbl_playMp3->palette();
    palette.setColor(QPalette::WindowText, colour);
    lbl_playMp3->setPalette(palette);
}

void PictureArea::hidePlayLine() {
    lbl_playMp3->hide();
}

bool PictureArea::playLineShown() const {
    // isHidden is false unless the label was explicitly hidden, so this answer holds even while
    // the panel itself is not visible.
    return !lbl_playMp3->isHidden();
}

void PictureArea::setPlayLineToolTip(const QString& tooltip) {
    setPlainToolTip(*lbl_playMp3, tooltip);
}

QString PictureArea::playLineToolTip() const {
    return lbl_playMp3->toolTip();
}

void PictureArea::showPlayLineHover(const QString& caption) {
    setPlainText(*lbl_playMp3, caption);
    // The hover colour is fixed and replaces the one from showPlayLine until showPlayLine or
    // setPlayLineColour runs again.
    setPlayLineColour(QColor(250, 50, 72));
    lbl_playMp3->setCursor(Qt::PointingHandCursor);
}

QString PictureArea::playLineText() const {
    return lbl_playMp3->text();
}

bool PictureArea::eventFilter(QObject* watched, QEvent* event) {
    // Only moves with no buttons held are taken. Drags and every other event go on to
    // Canvas::eventFilter.
    if (watched == lbl_playMp3 && event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
        Q_EMIT playLineHovered();
        return true; // the picture under it would turn the line back to its own red
    }
    return Canvas::eventFilter(watched, event);
}

} // namespace lyalbum::ui
