#pragma once
// Which files are photos, decided by name in this one place: the row texts with their sizes, the
// thumbnails, the viewer, the slideshow, scaling, batch resize and the add-files filter all ask
// here. Photos are ".jpg", ".jpeg", ".png", ".bmp", ".heic", ".heif", ".avif", ".webp", ".tif"
// and ".tiff" in any case.

#include <QString>
#include <QStringView>

namespace lyalbum::names {

bool isPhotoName(QStringView name);

// The name without its extension, where copies put their own: a photo's extension whatever its
// length, else the last four characters (the extension with its dot) as for every other kind.
QString nameStem(QStringView name);

// The name a photo scaled down for an album is stored under: its own for JPEG, PNG and BMP,
// whose encoding the copy keeps; the copy of any other photo is a JPEG (every viewer an album
// goes to reads those), its extension changed to ".jpg". Not a photo: the name as it is.
QString scaledPhotoName(QStringView name);

// The photo patterns of a file dialog filter: "*.jpg;*.jpeg;*.png;*.bmp;*.heic;…".
QString photoPatterns();

} // namespace lyalbum::names
