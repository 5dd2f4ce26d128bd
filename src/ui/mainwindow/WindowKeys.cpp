/*
 * Runs the window's commands from the keyboard, but only when no editable text field has the focus
 * and no modal dialog stands above the window. installWindowKeys makes one window-wide shortcut
 * per key. installBareAltKey adds a BareAltKey, which watches every event of the application
 * through an event filter and runs its command when Alt goes down and comes up with nothing in
 * between. Both check the focus and the dialog at the moment the key fires, not when they are
 * installed.
 */
#include "WindowKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace lyalbum::ui {

// No focus gives false. A read-only line, text or plain-text edit is not typing, so keys there
// stay commands. Any spin box counts as editing, read-only or not.
bool focusEditsText(const QWidget* focus) {
    if (!focus)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(focus))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(focus) != nullptr;
}

namespace {

// A child of the window, so it goes when the window goes. It filters the whole application's
// events, and inWindow narrows them to this window.
class BareAltKey : public QObject {
public:
    BareAltKey(QWidget& window, std::function<void()> command)
        : QObject(&window), window_(window), command_(std::move(command)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Every key press in the window sets armed_ anew. Only Alt alone, with no modifier
            // other than Alt and not auto-repeated, arms it. With Alt held, pressing S disarms it,
            // so letting go of Alt afterwards does nothing.
            if (inWindow(watched))
                armed_ = key->key() == Qt::Key_Alt &&
                         (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier && !key->isAutoRepeat();
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Only Alt's own release fires. The release of another key neither fires nor disarms,
            // because that key's press has already disarmed.
            if (armed_ && key->key() == Qt::Key_Alt && inWindow(watched)) {
                armed_ = false;
                if (!focusEditsText(QApplication::focusWidget()) && !QApplication::activeModalWidget())
                    command_();
            }
            break;
        }
        // A click, or the window losing activation, between Alt's press and its release cancels
        // the command.
        case QEvent::MouseButtonPress:
        case QEvent::WindowDeactivate:
            if (inWindow(watched))
                armed_ = false;
            break;
        default:
            break;
        }
        // Never consumes the event: Alt and the clicks still reach their widgets.
        return false;
    }

private:
    // Objects that are not widgets never count. A dialog is a window of its own, so keys typed in
    // it do not arm this filter.
    bool inWindow(QObject* watched) const {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && widget->window() == &window_;
    }

    QWidget& window_;
    std::function<void()> command_;
    bool armed_ = false;
};

} // namespace

void installBareAltKey(QWidget& window, std::function<void()> command) {
    new BareAltKey(window, std::move(command)); // a child of the window
}

void installWindowKeys(QWidget& window, const std::vector<WindowKey>& keys) {
    for (const WindowKey& windowKey : keys) {
        auto* shortcut = new QShortcut(windowKey.key, &window);
        // The shortcut fires while the window or any of its children is active.
        shortcut->setContext(Qt::WindowShortcut);
        // A held key runs the command once, not once per repeat.
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, &window, [command = windowKey.command] {
            // Checked at each activation, so a field that takes the focus later still keeps its
            // keys.
            if (!focusEditsText(QApplication::focusWidget()) && !QApplication::activeModalWidget())
                command();
        });
    }
}

} // namespace lyalbum::ui
