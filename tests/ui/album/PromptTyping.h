#pragma once
// Typing into the password prompt as a user does, for the album window tests.

#include "ui/album/FrmPsd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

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
        // The key is derived off the window's thread; its answer comes before the next action.
        prompt.waitForCheck();
    };
}

inline const PromptAction pressEscape = [](ui::FrmPsd& prompt) {
    QTest::keyClick(prompt.Text1, Qt::Key_Escape);
};

// Answers a shown password prompt with the next scripted action, once the prompt runs its own
// event loop. An unexpected prompt, or one the action leaves open, fails the test and is closed.
inline void answerFromScript(ui::FrmPsd& prompt, std::deque<PromptAction>& actions) {
    if (actions.empty()) {
        ADD_FAILURE() << "unexpected password prompt";
        QTimer::singleShot(0, &prompt, [&prompt] { prompt.done(QDialog::Rejected); });
        return;
    }
    PromptAction action = actions.front();
    actions.pop_front();
    QTimer::singleShot(0, &prompt, [action, &prompt] {
        action(prompt);
        if (prompt.isVisible()) {
            ADD_FAILURE() << "the prompt is still open";
            prompt.done(QDialog::Rejected);
        }
    });
}

} // namespace lyalbum::test
