#include "WindowKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace lyalbum::ui {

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

void installWindowKeys(QWidget& window, const std::vector<WindowKey>& keys) {
    for (const WindowKey& windowKey : keys) {
        auto* shortcut = new QShortcut(windowKey.key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        QObject::connect(shortcut, &QShortcut::activated, &window, [command = windowKey.command] {
            if (!focusEditsText(QApplication::focusWidget()) && !QApplication::activeModalWidget())
                command();
        });
    }
}

} // namespace lyalbum::ui
