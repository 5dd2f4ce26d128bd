#pragma once
// Typing into the password prompt as a user does, for the album window tests.

#include "ui/album/FrmPsd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace lyalbum::test {

using PromptAction = std::function<void(ui::FrmPsd&)>;

// Typing as a keyboard (or an input method) does: QTest::keyClicks knows only Latin-1.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// The text, then Enter.
inline PromptAction type(const QString& text) {
    return [text](ui::FrmPsd& prompt) {
        typeText(prompt.Text1, text);
        QTest::keyClick(prompt.Text1, Qt::Key_Return);
    };
}

inline const PromptAction pressEscape = [](ui::FrmPsd& prompt) {
    QTest::keyClick(prompt.Text1, Qt::Key_Escape);
};

} // namespace lyalbum::test
