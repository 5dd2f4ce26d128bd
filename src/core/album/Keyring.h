#pragma once
// The album keys unlocked in this run, so that the user types an album's password once per run.
// It also keeps the password typed for each album, so password fields can be pre-filled. Everything
// lives in locked memory, never reaches the disk, and is wiped by clear().

#include "AlbumCrypto.h"

#include <QString>

#include <map>
#include <optional>

namespace lyalbum::album {

class Keyring {
public:
    void remember(const QString& albumPath, AlbumKey key, SecureBytes password);
    // Nothing known for that album: nullptr.
    const AlbumKey* key(const QString& albumPath) const;
    std::optional<QString> password(const QString& albumPath) const;
    void forget(const QString& albumPath);
    void clear();
    bool isEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        AlbumKey key;
        SecureBytes password;
    };
    static QString normalised(const QString& albumPath);
    std::map<QString, Entry> entries_;
};

} // namespace lyalbum::album
