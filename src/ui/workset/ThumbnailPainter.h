#pragma once
// Drawing into picture boxes: the file picture drawer (photos on disk), album photos fitted from
// their bytes, the kind icons and centred captions of the thumbnails.

#include "core/imaging/PictureDecode.h"
#include "core/workset/ItemText.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

namespace lyalbum::ui {

class Canvas;

enum class DrawerMode { Measure, Draw };

// The file picture drawer: clears box and reads the picture's upright size (EXIF orientation
// applied); in Draw mode it also draws the picture where filePictureTarget puts it, decoded only
// at the size it is drawn at. Returns the size, 0 × 0 when the file is not a readable picture
// (the box then stays cleared).
QSize drawFilePicture(const QString& path, Canvas& box, DrawerMode mode);

// The pictures of thumbnails, made on a worker thread from values alone (never a widget), for a
// box of boxSize logical pixels on a screen of this pixel ratio:
// a photo on disk as the file picture drawer shows it (the shared cache, the camera's preview or
// a reduced decode),
std::optional<imaging::DecodedPicture> fileThumbnail(const QString& path, QSize boxSize, qreal ratio);
// the same only when no decode is needed (the cache or the camera's preview has it),
std::optional<imaging::DecodedPicture> carriedFileThumbnail(const QString& path, QSize boxSize, qreal ratio);
// or made from the photo's picture decoded for showing it,
imaging::DecodedPicture fileThumbnailFrom(const QString& path, const imaging::DecodedPicture& shown,
                                          QSize boxSize, qreal ratio);
// an album photo from its bytes, fitted and never enlarged (its camera preview used in memory only).
std::optional<imaging::DecodedPicture> fittedThumbnail(const QByteArray& bytes, QSize boxSize, qreal ratio);
// Where each is drawn in its box.
QRect fileThumbnailTarget(QSize fullSize, QSize boxSize);
QRect fittedThumbnailTarget(QSize fullSize, QSize boxSize);

// The short name of a song's format on its icon: "MP3", "FLAC", "OGG", "OPUS", "M4A", "WAV";
// empty for a name that is no song.
QString songFormatLabel(QStringView name);
// The icon of a music, lyrics or other item at a pixel ratio; a song's names its format (by name).
QImage kindIcon(workset::ItemKind kind, QStringView name, qreal ratio);
// That icon at its own size, centred in box. Photos have none.
void paintKindIcon(Canvas& box, workset::ItemKind kind, QStringView name);

// Prints text centred across box with its top at y.
void printCentred(Canvas& box, const QString& text, double y);
// The same for a name printed over a picture: a white rim keeps it readable on dark photos.
void printCaption(Canvas& box, const QString& text, double y);

} // namespace lyalbum::ui
