#pragma once
// A label lays out its text at every paint. Labels painted again and again with the same text (the
// passing song name, the lyrics page's lines under the moving mark) keep it laid out instead, and
// are drawn pixel for pixel as the label would draw them.

class QLabel;

namespace lyalbum::ui {

// From now on label's one-line plain text is laid out when it or the font changes, not at each
// paint. Text the label draws in another way (more lines, right to left, rich, wrapped, in a frame
// or margin) is left to the label.
void keepLaidOut(QLabel& label);

} // namespace lyalbum::ui
