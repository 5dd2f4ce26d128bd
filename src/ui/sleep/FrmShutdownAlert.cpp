/*
 * The countdown alert: a frameless, always-on-top, translucent window that deletes itself on
 * close. AlertPicture paints the rounded card and the same outline is cut as a mask. A 1 s ticker
 * counts countdown_ down from kAlertSeconds and refreshes both lines; at zero it stops, emits
 * countdownEnded and closes. The 取消关机 label forwards its click as cancelRequested. Dragging on the
 * picture moves the window through the event filter, because the text labels pass mouse events
 * through.
 */
#include "FrmShutdownAlert.h"

#include "core/sleep/SleepSchedule.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Fonts.h"
#include "ui/common/Twips.h"

#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lyalbum::ui {

namespace {

// The painted card and the mask use the same radius, so their corners match.
constexpr int kRadius = 14;

QPainterPath outline(const QRect& rect) {
    QPainterPath path;
    // The half-pixel inset keeps the rounded outline inside the widget's edge.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    return path;
}

// The alert's picture: a rounded card in the program's pinks with a dark red rim.
class AlertPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A vertical gradient from the top edge to the bottom edge.
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(255, 236, 246));
        fill.setColorAt(1, QColor(246, 196, 222));
        painter.setPen(QPen(QColor(170, 20, 60), 2));
        painter.setBrush(fill);
        painter.drawPath(outline(rect()));
    }
};

QFont boldHeiti(qreal pointSize) {
    QFont font = heitiFont(pointSize);
    font.setBold(true);
    return font;
}

void colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

FrmShutdownAlert::FrmShutdownAlert(const QDateTime& shutdownTime, const tasks::TickerFactory& tickers)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      shutdownTime_(shutdownTime), countdown_(sleep::kAlertSeconds), timer1_(tickers(1000)) {
    setObjectName(QStringLiteral("FrmShutdown_Alert"));
    setWindowTitle(QStringLiteral("岚影音乐电子相册"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSize);
    // Without a compositor the translucent corners would show black: the shape of the card is cut
    // out instead. With one, the mask changes nothing visible.
    QBitmap shape(size());
    // In the bitmap, color0 marks pixels outside the window and color1 pixels inside; only the
    // filled rounded shape stays part of the window.
    shape.fill(Qt::color0);
    {
        QPainter painter(&shape);
        painter.setPen(Qt::color1);
        painter.setBrush(Qt::color1);
        painter.drawPath(outline(rect()));
    }
    setMask(shape);

    Picture1 = new AlertPicture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(rect());
    // The filter sends the picture's mouse presses, moves and releases to eventFilter.
    Picture1->installEventFilter(this);

    lblNow = new QLabel(this);
    lblNow->setObjectName(QStringLiteral("lblNow"));
    lblNow->setFont(heitiFont(10));
    colour(lblNow, QColor(96, 0, 96));
    lblNow->setGeometry(20, 14, width() - 40, 22);
    lbl = new QLabel(this);
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setFont(boldHeiti(11));
    colour(lbl, QColor(200, 0, 40));
    lbl->setGeometry(20, 40, width() - 40, 24);
    lblCancel = new ClickableLabel(QStringLiteral("取消关机"), this);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    lblCancel->setToolTip(QStringLiteral("取消关机！"));
    lblCancel->setFont(boldHeiti(10));
    lblCancel->setAlignment(Qt::AlignCenter);
    lblCancel->setStyleSheet(QStringLiteral("QLabel#lblCancel { color: white; background: rgb(170, 20, 60);"
                                            " border-radius: 9px; }"));
    // Bottom-right corner: 20 px from the right edge, 12 px from the bottom, 84 × 22.
    lblCancel->setGeometry(width() - 20 - 84, height() - 12 - 22, 84, 22);
    // The labels let the drag through to the picture.
    for (QLabel* label : {lblNow, lbl})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(lblCancel, &ClickableLabel::clicked, this, &FrmShutdownAlert::cancelRequested);
    timer1_->onTick = [this] { tick(); };
    showCountdown();
    timer1_->start();
}

FrmShutdownAlert::~FrmShutdownAlert() = default;

void FrmShutdownAlert::placeOn(const QRect& screen) {
    // Centred horizontally: on a screen 1920 px wide at x 0, x = (1920 - 360) / 2 = 780.
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + twipsToPixels(410));
}

void FrmShutdownAlert::showCountdown() {
    lblNow->setText(QStringLiteral("关机时间：") + sleep::timeText(shutdownTime_));
    lbl->setText(QStringLiteral("电脑将于%1秒后关机，请保存好有关数据！").arg(countdown_));
}

void FrmShutdownAlert::tick() {
    // Clamped so the count never goes below zero.
    countdown_ = std::max(0, countdown_ - 1);
    showCountdown();
    if (countdown_ > 0)
        return;
    // The ticker stops before the signal. close() then deletes the window, because
    // WA_DeleteOnClose is set.
    timer1_->stop();
    Q_EMIT countdownEnded();
    close();
}

bool FrmShutdownAlert::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Picture1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            // The offset from the window's top-left to the pointer keeps the grabbed point under
            // the pointer. A pointer at (900, 130) with the window at (780, 27) gives (120, 103).
            dragOffset_ = mouse->globalPosition().toPoint() - pos();
        }
        // Every press is consumed, including non-left buttons, but only a left press starts a
        // drag.
        return true;
    }
    case QEvent::MouseMove:
        if (dragging_)
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
        return true;
    // Any release ends the drag.
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace lyalbum::ui
