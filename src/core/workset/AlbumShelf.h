#pragma once
// The albums one operation reads members from: each album's list record is read (and, for a
// password album, unlocked with the keyring's key) once per operation, not once per member.

#include "core/album/AlbumFormat.h"
#include "core/common/Result.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

namespace lyalbum::album {
class Keyring;
}

namespace lyalbum::workset {

class AlbumShelf {
public:
    explicit AlbumShelf(const album::Keyring& keyring);
    ~AlbumShelf();
    AlbumShelf(const AlbumShelf&) = delete;
    AlbumShelf& operator=(const AlbumShelf&) = delete;

    // The album's index with names and notes (a password album needs its key in the keyring).
    const Result<album::AlbumIndex>& index(const QString& albumPath);
    // Member ordinal's bytes, whole.
    Result<QByteArray> read(const QString& albumPath, int ordinal);
    // The first bytes of member ordinal (all of it when it is shorter): enough for a picture's
    // header without reading the rest.
    Result<QByteArray> readHead(const QString& albumPath, int ordinal, qint64 bytes);
    // The last bytes of member ordinal (all of it when it is shorter), as an ID3v1 tag needs: read
    // alone from a plain album; a password album's member is decrypted through, keeping only them.
    Result<QByteArray> readTail(const QString& albumPath, int ordinal, qint64 bytes);

private:
    struct Shelved;
    Shelved& shelved(const QString& albumPath);
    enum class End { Head, Tail };
    Result<QByteArray> readPart(const QString& albumPath, int ordinal, qint64 bytes, End end);

    const album::Keyring& keyring_;
    QHash<QString, std::shared_ptr<Shelved>> albums_;
};

} // namespace lyalbum::workset
