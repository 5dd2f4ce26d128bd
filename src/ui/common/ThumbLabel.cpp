/*
 * Gives a label keyboard and screen-reader control over a value kept elsewhere. The Slider's
 * callbacks read the value and its maximum and choose a new one, and both the key handler and the
 * accessible interface go through them. An accessibility factory is installed for the whole
 * program when the first thumb is constructed. From then on it hands screen readers a
 * ThumbAccessible for each ThumbLabel and leaves every other object to Qt's other factories.
 */
#include "ThumbLabel.h"

#include "FocusRing.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace lyalbum::ui {

namespace {

// Shows the thumb to screen readers as a slider from 0 to the Slider's maximum. When a callback is
// missing, the value or the maximum reads as 0.
class ThumbAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ThumbAccessible(ThumbLabel* thumb) : QAccessibleWidget(thumb, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return QString::number(currentNumber());
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return currentNumber(); }
    // Does nothing when no choose callback is set or the thumb is disabled. Otherwise the request
    // is clamped: asking for 150 with a maximum of 100 chooses 100, and asking for a negative
    // value chooses 0.
    void setCurrentValue(const QVariant& value) override {
        const ThumbLabel::Slider& slider = thumb().slider();
        if (slider.choose && thumb().isEnabled())
            slider.choose(std::clamp(value.toInt(), 0, maximum()));
    }
    QVariant maximumValue() const override { return maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const ThumbLabel& thumb() const { return *static_cast<const ThumbLabel*>(widget()); }
    int currentNumber() const { return thumb().slider().value ? thumb().slider().value() : 0; }
    int maximum() const { return thumb().slider().maximum ? thumb().slider().maximum() : 0; }
};

// Returns nullptr for any object that is not a ThumbLabel, so Qt goes on to ask its other
// factories.
QAccessibleInterface* accessibleOf(const QString&, QObject* object) {
    if (auto* thumb = qobject_cast<ThumbLabel*>(object))
        return new ThumbAccessible(thumb); // Qt's accessibility owns it
    return nullptr;
}

} // namespace

ThumbLabel::ThumbLabel(QWidget* parent) : QLabel(parent) {
    // call_once makes the factory be installed once, not again by each later thumb.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleOf); });
    setFocusPolicy(Qt::TabFocus);
}

void ThumbLabel::keyPressEvent(QKeyEvent* event) {
    // Without all three callbacks, or with any modifier held (Shift+Left too), the key goes to
    // QLabel's usual handling.
    if (!slider_.value || !slider_.maximum || !slider_.choose || event->modifiers() != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    const int now = slider_.value();
    const int maximum = slider_.maximum();
    int wanted = now;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        wanted = now - slider_.step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        wanted = now + slider_.step;
        break;
    case Qt::Key_PageDown:
        wanted = now - 10 * slider_.step;
        break;
    case Qt::Key_PageUp:
        wanted = now + 10 * slider_.step;
        break;
    case Qt::Key_Home:
        wanted = 0;
        break;
    case Qt::Key_End:
        wanted = maximum;
        break;
    default:
        QLabel::keyPressEvent(event);
        return;
    }
    // The key is accepted before clamping, so a move past either end is still consumed and not
    // passed on. With step 5 at 98 of 100, Page Up wants 148 and chooses 100. At 100 the clamp
    // gives 100 again and nothing is chosen.
    event->accept();
    wanted = std::clamp(wanted, 0, maximum);
    if (wanted != now)
        slider_.choose(wanted);
}

void ThumbLabel::paintEvent(QPaintEvent*) {
    // A block with a white edge; its caption is not drawn. Painted, not styled: a style sheet
    // brings a style of its own and a text document into the start.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setBrush(QColor(92, 28, 112));
    // The half-pixel inset puts the one-pixel white edge on pixel centres, so the antialiased line
    // stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    if (hasFocus())
        drawFocusRing(painter, rect(), palette());
}

} // namespace lyalbum::ui
