#pragma once
// Text from outside the program (file and member names, notes, tags, lyric lines, album and folder
// paths, playlist entries) is shown as written. Qt takes a label's or a tooltip's text that looks
// like HTML for rich text and renders it, loading the files its pictures name while it paints.

#include <QString>

class QLabel;
class QWidget;

namespace lyalbum::ui {

// Shows text in label as plain text.
void setPlainText(QLabel& label, const QString& text);

// A tooltip that shows text as written: text itself when Qt would read it as plain, else the
// rich text that shows every character of it.
QString plainToolTip(const QString& text);
void setPlainToolTip(QWidget& widget, const QString& text);
// A field a screen reader names by its label: the label's words without its marks ("★", "：",
// "&"), and the label points at the field (its mnemonic then moves the focus there).
void nameByLabel(QWidget& field, QLabel& label);

} // namespace lyalbum::ui
