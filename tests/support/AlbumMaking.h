#pragma once
// Albums for the tests, made by today's writer with the fastest key derivation.

#include "core/album/AlbumWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace lyalbum::test {

// Makes albumPath of existing files; a failure fails the test. With a password it gives the new
// album's key (for a keyring), else an empty key.
album::AlbumKey makeAlbum(const QString& albumPath, const QList<album::MemberSource>& members,
                          const QString& password = {});

struct MemberBytes {
    QString name;
    QString note;
    QByteArray bytes;
};

// Writes each member's bytes to a file of its own under folder/src/, then makes folder/fileName
// of them; gives the album's path (and, when asked, its key).
QString makeAlbumOfBytes(const QString& folder, const QString& fileName, const QList<MemberBytes>& members,
                         const QString& password = {}, album::AlbumKey* key = nullptr);

} // namespace lyalbum::test
