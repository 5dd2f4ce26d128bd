#pragma once
// Size boxes that take digits only. A key is refused only when it would type a character other
// than a digit: the keys that edit and move (Backspace, Delete, the arrows, Home, End) and the
// shortcuts (Ctrl+A, Ctrl+V …) keep their work, so a typed number can be corrected.

class QKeyEvent;

namespace lyalbum::ui {

bool typesNonDigit(const QKeyEvent& key);

} // namespace lyalbum::ui
