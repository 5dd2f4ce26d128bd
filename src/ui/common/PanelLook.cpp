/*
 * Paints widget backgrounds and reads the local files out of drag-and-drop data. localFiles is the
 * one filter behind both drag handlers: a drag is accepted as a copy only when it carries a local
 * file, and a drop hands back those same paths.
 */
#include "PanelLook.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <QWidget>

namespace lyalbum::ui {

void paintBackground(QWidget* widget, const QColor& color) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, color);
    colours.setColor(QPalette::Base, color);
    colours.setColor(QPalette::Button, color);
    widget->setPalette(colours);
}

QStringList localFiles(const QMimeData* data) {
    QStringList files;
    // Null data or data without URLs gives an empty list rather than failing.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // Remote URLs are skipped, so a drag of only web links counts as carrying no files.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

void answerFileDrag(QDragMoveEvent* event) {
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

QStringList acceptDroppedFiles(QDropEvent* drop) {
    const QStringList files = localFiles(drop->mimeData());
    if (!files.isEmpty()) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    }
    return files;
}

} // namespace lyalbum::ui
