/*
 * A table of keyboard cases for a digits-only box. Each case has a name, the keystrokes to send to
 * a QLineEdit and the text expected afterwards. The caller must first set the box to "500" with
 * the caret at the end, since every expected string starts from that.
 */
#pragma once
// What the keyboard does in a digits-only size box that holds "500" with the caret at its end:
// only characters other than digits are refused, the editing keys and shortcuts keep their work.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <vector>

namespace lyalbum::test {

struct DigitBoxCase {
    const char* what;
    std::function<void(QLineEdit&)> keys;
    const char* expected;
};

inline std::vector<DigitBoxCase> digitBoxCases() {
    return {
        {"digits", [](QLineEdit& e) { QTest::keyClicks(&e, "12"); }, "50012"},
        {"letters, signs and spaces", [](QLineEdit& e) { QTest::keyClicks(&e, "a-B .x,"); }, "500"},
        {"mixed", [](QLineEdit& e) { QTest::keyClicks(&e, "1a2 b3"); }, "500123"},
        {"Backspace", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); }, "50"},
        {"Home, Delete, End",
         [](QLineEdit& e) {
             // Home then Delete removes the leading 5, leaving "00"; End and 7 give "007".
             QTest::keyClick(&e, Qt::Key_Home);
             QTest::keyClick(&e, Qt::Key_Delete);
             QTest::keyClick(&e, Qt::Key_End);
             QTest::keyClicks(&e, "7");
         },
         "007"},
        {"the arrows move the caret",
         [](QLineEdit& e) {
             // Two Lefts put the caret after the 5. Typing 1 gives "5100", Right steps over a 0,
             // and 2 gives "51020".
             QTest::keyClick(&e, Qt::Key_Left);
             QTest::keyClick(&e, Qt::Key_Left);
             QTest::keyClicks(&e, "1");
             QTest::keyClick(&e, Qt::Key_Right);
             QTest::keyClicks(&e, "2");
         },
         "51020"},
        {"Ctrl+A and a digit replace the number",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(&e, "8");
         },
         "8"},
        {"a paste keystroke",
         [](QLineEdit& e) {
             // This writes the application clipboard, replacing what it held; the pasted "12" is
             // all digits, so it is appended.
             QApplication::clipboard()->setText(QStringLiteral("12"));
             QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
         },
         "50012"},
    };
}

} // namespace lyalbum::test
