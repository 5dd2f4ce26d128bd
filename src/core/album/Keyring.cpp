/*
 * Keeps each unlocked album's key and typed password in a map keyed by a normalised path, so
 * remember, key, password and forget all reach the same entry however a caller spells the path.
 */
#include "Keyring.h"

#include <QFileInfo>

namespace lyalbum::album {

// One album, one entry, however its path was written.
QString Keyring::normalised(const QString& albumPath) {
    const QFileInfo info(albumPath);
    // canonicalFilePath is empty for a path that does not exist, so the absolute path is the key
    // then.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void Keyring::remember(const QString& albumPath, AlbumKey key, SecureBytes password) {
    // A second remember for the same album replaces the earlier key and password.
    entries_.insert_or_assign(normalised(albumPath), Entry{std::move(key), std::move(password)});
}

const AlbumKey* Keyring::key(const QString& albumPath) const {
    const auto found = entries_.find(normalised(albumPath));
    // The pointer stays valid until forget or clear erases that entry.
    return found == entries_.end() ? nullptr : &found->second.key;
}

std::optional<QString> Keyring::password(const QString& albumPath) const {
    const auto found = entries_.find(normalised(albumPath));
    if (found == entries_.end())
        return std::nullopt;
    // The returned text is an ordinary QString outside locked memory.
    return found->second.password.toText();
}

void Keyring::forget(const QString& albumPath) {
    entries_.erase(normalised(albumPath));
}

void Keyring::clear() {
    entries_.clear();
} // each entry's locked memory is wiped as it goes

} // namespace lyalbum::album
