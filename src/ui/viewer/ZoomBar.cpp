/*
 * Paints the zoom bar and turns presses on its four button zones into commandChosen signals. Four
 * transparent labels cover the painted icons in kOrder's order; an event filter on each places the
 * SP2 frame on hover, recolours it on press, and hides it and emits on release. Two small labels
 * below the icons carry the zoom caption and picture size set by their owner. The same four zones
 * are also offered through offerZonesAsButtons, whose action emits the same signal.
 */
#include "ZoomBar.h"

#include "ui/common/Fonts.h"
#include "ui/common/PictureControls.h"
#include "ui/common/Twips.h"
#include "ui/common/ZoneButtons.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lyalbum::ui {

namespace {

// 2055 × 555 twips, the bar's artwork.
constexpr int kBarWidth = 137;
constexpr int kBarHeight = 37;
// Four 32-pixel columns starting at x 4 cover 4 to 132 of the bar's 137-pixel width.
constexpr int kButtonWidth = 32;
constexpr int kButtonLeft = 4;
// A 20-pixel icon is centred in its 32-pixel column with 6 pixels on each side, so index 2 starts
// at 4 + 64 + 6 = 74.
constexpr int kIconSide = 20;

const QColor kInk(110, 30, 130);
const QColor kHover(200, 120, 200);
const QColor kPressed(20, 20, 200);

// One index serves as the button's position, its icon, its tooltip and its command.
constexpr std::array<ZoomCommand, 4> kOrder = {ZoomCommand::Out, ZoomCommand::Fit, ZoomCommand::ActualSize,
                                               ZoomCommand::In};

QRectF iconRect(int index) {
    return QRectF(kButtonLeft + index * kButtonWidth + (kButtonWidth - kIconSide) / 2.0, 3, kIconSide,
                  kIconSide);
}

void drawMagnifier(QPainter& painter, const QRectF& r, bool plus) {
    // The lens takes two thirds of the icon box, 13.2 pixels for a 20-pixel box, leaving the rest
    // for the handle.
    const QRectF lens(r.left() + 1, r.top() + 1, r.width() * 0.66, r.height() * 0.66);
    painter.drawEllipse(lens);
    painter.drawLine(QPointF(lens.right() - 1.5, lens.bottom() - 1.5),
                     QPointF(r.right() - 1, r.bottom() - 1));
    const QPointF c = lens.center();
    painter.drawLine(QPointF(c.x() - 3.5, c.y()), QPointF(c.x() + 3.5, c.y()));
    if (plus)
        painter.drawLine(QPointF(c.x(), c.y() - 3.5), QPointF(c.x(), c.y() + 3.5));
}

void drawFit(QPainter& painter, const QRectF& r) {
    const QRectF frame = r.adjusted(2, 3, -2, -3);
    painter.drawRect(frame);
    const QPointF c = frame.center();
    painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() - 2.5, c.y() - 2.5));
    painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() - 2.5, c.y() + 2.5));
    painter.drawLine(QPointF(c.x() + 5, c.y()), QPointF(c.x() + 2.5, c.y() - 2.5));
    painter.drawLine(QPointF(c.x() + 5, c.y()), QPointF(c.x() + 2.5, c.y() + 2.5));
}

void drawActualSize(QPainter& painter, const QRectF& r) {
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawRect(r.adjusted(1, 3, -1, -3));
    painter.drawText(r, Qt::AlignCenter, QStringLiteral("1:1"));
}

} // namespace

ZoomBar::ZoomBar(QWidget* parent) : QWidget(parent) {
    resize(kBarWidth, kBarHeight);
    const std::array<QString, 4> tips = {QStringLiteral("缩小"), QStringLiteral("最适合"),
                                         QStringLiteral("原样大小"), QStringLiteral("放大")};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QLabel(this);
        // Each label spans the bar's full height, so its column reacts below the icon as well,
        // across the caption strip.
        button->setGeometry(kButtonLeft + static_cast<int>(i) * kButtonWidth, 0, kButtonWidth, kBarHeight);
        button->setToolTip(tips[i]);
        button->setCursor(Qt::PointingHandCursor);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        buttons_[i] = button;
    }
    // These names alias the same labels in kOrder's order: Out, Fit, ActualSize, In.
    lblA = buttons_[0];
    LblB = buttons_[1];
    lblD = buttons_[2];
    lblC = buttons_[3];

    QFont small = heitiFont(7.5);
    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, kInk);
    lbl_Zoom = new QLabel(this);
    // The caption strip runs from y 24 to 36, below the icons, which end at y 23.
    lbl_Zoom->setGeometry(kButtonLeft + 2, 24, 40, 12);
    lblPicSize = new QLabel(this);
    // 137 - 4 - 46 gives 87 pixels, from x 46 to 133, right-aligned to the bar's edge.
    lblPicSize->setGeometry(kButtonLeft + 42, 24, kBarWidth - kButtonLeft - 46, 12);
    lblPicSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {lbl_Zoom, lblPicSize}) {
        label->setFont(small);
        label->setPalette(ink);
        // Clicks pass through to the button label underneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    SP2 = new HighlightFrame(this);
    SP2->setAttribute(Qt::WA_TransparentForMouseEvents);
    SP2->hide();

    std::vector<ZoneButton> zones;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // Geometry and tooltip are read through lambdas each time they are asked for, so they
        // follow the labels' current state.
        zones.push_back({[this, i] { return buttons_[i]->geometry(); },
                         [this, i] { return buttons_[i]->toolTip(); },
                         [this, i] { Q_EMIT commandChosen(kOrder[i]); }});
    }
    offerZonesAsButtons(*this, std::move(zones));
    setAccessibleName(QStringLiteral("缩放"));
}

// Returns nullptr for a command not found in kOrder.
QLabel* ZoomBar::button(ZoomCommand command) const {
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        if (kOrder[i] == command)
            return buttons_[i];
    }
    return nullptr;
}

void ZoomBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, QColor(255, 236, 255, 235));
    face.setColorAt(1, QColor(236, 180, 240, 235));
    QPainterPath outline;
    // Flat at the top, where it comes out of the edge of the picture area.
    outline.addRoundedRect(QRectF(0.5, -8, width() - 1, height() + 7.5), 8, 8);
    painter.fillPath(outline, face);
    painter.setPen(QPen(QColor(176, 96, 190), 1));
    painter.drawPath(outline);

    painter.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    drawMagnifier(painter, iconRect(0), false);
    drawFit(painter, iconRect(1));
    drawActualSize(painter, iconRect(2));
    drawMagnifier(painter, iconRect(3), true);
}

bool ZoomBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the four button labels are handled here; anything else goes on to QWidget.
    const auto found = std::find(buttons_.begin(), buttons_.end(), watched);
    if (found == buttons_.end())
        return QWidget::eventFilter(watched, event);
    QLabel* button = *found;
    const ZoomCommand command = kOrder[static_cast<std::size_t>(found - buttons_.begin())];
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        // The frame is placed only when it is hidden or sits on another button, so repeated mouse
        // moves do not reposition it. It is 3 pixels down and 12 pixels shorter, so y 3 to 28 on a
        // 37-pixel label.
        if (!SP2->isVisible() || SP2->x() != button->x()) {
            SP2->setGeometry(button->x(), button->y() + 3, button->width(), button->height() - 12);
            SP2->setBorderColor(kHover);
            SP2->show();
            SP2->raise();
        }
        break;
    case QEvent::MouseButtonPress:
        SP2->setBorderColor(kPressed);
        // The press is consumed, so the release comes back to this same label, which emits even if
        // the pointer has left it by then.
        return true;
    case QEvent::MouseButtonRelease:
        SP2->hide();
        Q_EMIT commandChosen(command);
        return true;
    case QEvent::Leave:
        SP2->hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lyalbum::ui
