#pragma once
// A plain widget that stands for something a screen reader has a word for (the picture area is a
// picture, not a filler).

#include <QAccessible>

class QWidget;

namespace lyalbum::ui {

void setAccessibleRole(QWidget& widget, QAccessible::Role role);

} // namespace lyalbum::ui
