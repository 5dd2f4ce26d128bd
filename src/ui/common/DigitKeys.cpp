/*
 * Tells whether a key would type something other than a digit. Ctrl, Alt and Meta shortcuts and
 * the editing and arrow keys pass; otherwise the key's text is scanned until a printable non-digit
 * (refused) or an unprintable character (passed).
 */
#include "DigitKeys.h"

#include <QKeyEvent>

namespace lyalbum::ui {

bool typesNonDigit(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return false;
    default:
        break;
    }
    // Control characters (Backspace, Delete, Escape … as text) type nothing.
    for (const QChar c : key.text()) {
        if (!c.isPrint())
            return false;
        if (c < u'0' || c > u'9')
            return true;
    }
    return false;
}

} // namespace lyalbum::ui
