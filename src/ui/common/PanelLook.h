#pragma once
// What the panels of the main window share: their pink, and files dropped on them.

#include <QColor>
#include <QStringList>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace lyalbum::ui {

inline const QColor kListPink(255, 180, 255);

// Window, base and button colours of widget set to color.
void paintBackground(QWidget* widget, const QColor& color);

// Local files in dragged data, in order; nothing when it holds no file list.
QStringList localFiles(const QMimeData* data);
// Dragging over a target that takes files: a copy when the data holds files, else no drop.
void answerFileDrag(QDragMoveEvent* event);
// The local files of a drop, which is accepted as a copy when it carries any.
QStringList acceptDroppedFiles(QDropEvent* drop);

} // namespace lyalbum::ui
