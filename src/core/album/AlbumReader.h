#pragma once
// Reading albums. Albums are never held open: every call opens the file, reads what it needs
// and closes it again. A file that is not a sound album is refused with NotRecognised or Damaged;
// nothing is read past its end and nothing of it is trusted before it is checked.

#include "AlbumFormat.h"

#include <QFileDevice>
#include <QIODevice>

namespace lyalbum::album {

// Reads and checks the list record: the trailer, the block lengths (they must add up to the
// list record's position), and one well-formed member line per block. An album with a password
// comes back locked: its members' places are known, their names and notes are not.
Result<AlbumIndex> readAlbumIndex(const QString& albumPath);
// The same from any random-access device holding a whole album.
Result<AlbumIndex> readAlbumIndex(QIODevice& album);

// The data key of a password album; WrongPassword ("密码错误") when the password does not fit.
Result<AlbumKey> unlockAlbum(const AlbumIndex& index, const SecureBytes& password);
// Decrypts the names and notes of a locked index; Damaged when a member line fails authentication.
Result<AlbumIndex> unlockIndex(AlbumIndex index, const AlbumKey& key);
// Reads the index and, for a password album, unlocks it with key (needed then: without it the
// result is an error of kind WrongPassword).
Result<AlbumIndex> openAlbum(const QString& albumPath, const AlbumKey* key = nullptr);

// The bytes of member m (1-based), read whole: for pictures shown from the album. A password
// album's member is decrypted and authenticated first; a damaged one is never handed on.
Result<QByteArray> readMember(const QString& albumPath, const AlbumIndex& index, int ordinal,
                              const AlbumKey* key = nullptr);
Result<QByteArray> readMember(const QString& albumPath, int ordinal, const AlbumKey* key = nullptr);
// Streams member m to the end of to; returns the member's length. On Damaged, to may hold a part.
Result<qint64> copyMemberTo(QFileDevice& album, const AlbumIndex& index, int ordinal, QFileDevice& to,
                            const AlbumKey* key = nullptr);

// Line 3 of the list record as stored; empty when the album has no password.
Result<QByteArray> readPasswordLine(const QString& albumPath);

} // namespace lyalbum::album
