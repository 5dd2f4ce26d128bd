#include "ClickableLabel.h"

#include "FocusRing.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocumentFragment>

#include <mutex>

namespace lyalbum::ui {

namespace {

// What a screen reader is told of a label used as a button: a button, named by its accessible
// name, else its tooltip, else its own text, that a press action clicks.
class ClickableLabelAccessible : public QAccessibleWidget {
public:
    explicit ClickableLabelAccessible(ClickableLabel* label) : QAccessibleWidget(label, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QString text(QAccessible::Text kind) const override {
        const auto* label = static_cast<const ClickableLabel*>(widget());
        return kind == QAccessible::Name ? accessibleNameOf(*label) : QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction())
            return;
        // After the reader has its answer: a click may open a dialog that waits for the user,
        // and the reader would hang on its call until then.
        auto* label = static_cast<ClickableLabel*>(widget());
        QMetaObject::invokeMethod(
            label,
            [label] {
                if (label->isEnabled())
                    label->click();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* accessibleOf(const QString&, QObject* object) {
    if (auto* label = qobject_cast<ClickableLabel*>(object))
        return new ClickableLabelAccessible(label); // Qt's accessibility owns it
    return nullptr;
}

void offerToScreenReaders() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleOf); });
}

} // namespace

QString accessibleNameOf(const ClickableLabel& label) {
    if (!label.accessibleName().isEmpty())
        return label.accessibleName();
    // Tooltips may be rich text; a screen reader is given the words.
    if (!label.toolTip().isEmpty())
        return QTextDocumentFragment::fromHtml(label.toolTip()).toPlainText().simplified();
    return label.text().simplified();
}

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    offerToScreenReaders();
}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    offerToScreenReaders();
}

void ClickableLabel::click() {
    Q_EMIT pressed();
    Q_EMIT clicked();
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    // While a button is held the pointer is an ordinary arrow again.
    setCursor(Qt::ArrowCursor);
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton)
        setCursor(Qt::PointingHandCursor);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    event->accept();
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    const bool pressKey =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!pressKey || event->modifiers() != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        click();
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, rect(), palette());
    }
}

} // namespace lyalbum::ui
