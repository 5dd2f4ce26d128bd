#pragma once
// Changing an album in place of the old file: a member's name and note (only the list record is
// rewritten, the blocks are copied unchanged), and the album's password. Each change builds the
// new album beside the old one and renames it over the old one only once it is complete.

#include "AlbumCrypto.h"

#include "core/common/Result.h"

#include <QString>

namespace lyalbum::album {

struct MemberEdit {
    int ordinal = 0; // 1-based
    QString name;
    QString note;
};

// A password album needs its key.
Result<void> rewriteListRecord(const QString& albumPath, const MemberEdit& edit,
                               const AlbumKey* key = nullptr);

// Sets the album's password; an empty one removes it. key: the album's key when it has a password.
// - password album, new password: the data key is wrapped anew; only line 3 changes, every byte
//   before the list record stays. A copy of the album taken earlier still opens with the old password.
// - password album, no password: every member is decrypted into a plain album.
// - plain album, new password: every member is encrypted under a new key.
// Returns the album's key afterwards (empty for a plain album), for the keyring.
Result<AlbumKey> changePassword(const QString& albumPath, const AlbumKey* key, const SecureBytes& newPassword,
                                KdfLimits limits = kDefaultKdfLimits);

} // namespace lyalbum::album
