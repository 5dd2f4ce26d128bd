#pragma once
// Reading albums. Albums are never held open: every call opens the file, reads what it needs
// and closes it again. A file that is not a sound album is refused with NotRecognised or Damaged;
// nothing is read past its end and nothing of it is trusted before it is checked.

#include "AlbumFormat.h"

#include <QIODevice>

namespace lyalbum::album {

// Reads and checks the list record: the trailer, the block lengths (they must add up to the
// list record's position), and one well-formed member line per block.
Result<AlbumIndex> readAlbumIndex(const QString& albumPath);
// The same from any random-access device holding a whole album.
Result<AlbumIndex> readAlbumIndex(QIODevice& album);

// The bytes of member m (1-based), read whole: for pictures shown from the album.
Result<QByteArray> readMember(const QString& albumPath, const AlbumIndex& index, int ordinal);
Result<QByteArray> readMember(const QString& albumPath, int ordinal);

// Line 3 of the list record as stored; empty when the album has no password.
Result<QByteArray> readPasswordLine(const QString& albumPath);

} // namespace lyalbum::album
