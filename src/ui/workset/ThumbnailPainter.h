#pragma once
// Drawing into picture boxes: the file picture drawer (photos on disk), album photos fitted from
// their bytes, the kind icons and centred captions of the thumbnails.

#include "PreparedThumbnails.h"
#include "core/workset/ItemText.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace lyalbum::ui {

class Canvas;

enum class DrawerMode { Measure, Draw };

// The file picture drawer: clears box and reads the picture's upright size (EXIF orientation
// applied); in Draw mode it also draws the picture where filePictureTarget puts it, decoded only
// at the size it is drawn at. Returns the size, 0 × 0 when the file is not a readable picture
// (the box then stays cleared).
// A picture prepared for path is used instead of decoding it.
QSize drawFilePicture(const QString& path, Canvas& box, DrawerMode mode,
                      const PreparedThumbnails* prepared = nullptr);

// An album photo from its bytes, fitted into box (cleared first), never enlarged. Nothing when the
// bytes are not a picture: the box stays blank.
std::optional<QSize> drawFittedPicture(const QByteArray& bytes, Canvas& box);

// The icon of a music, lyrics or other item, at its own size, centred in box. Photos have none.
void paintKindIcon(Canvas& box, workset::ItemKind kind);

// Prints text centred across box with its top at y.
void printCentred(Canvas& box, const QString& text, double y);
// The same for a name printed over a picture: a white rim keeps it readable on dark photos.
void printCaption(Canvas& box, const QString& text, double y);

} // namespace lyalbum::ui
