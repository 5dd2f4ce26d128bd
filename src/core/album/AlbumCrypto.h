#pragma once
// How an album with a password protects its files (docs/album-format.md, "Password albums"):
// a random data key encrypts every member block (a secretstream per block) and every member line;
// line 3 of the list record holds that key wrapped under a key derived from the password with
// Argon2id. The password itself is never stored.

#include "SecureBytes.h"

#include "core/common/Result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <functional>
#include <optional>

namespace lyalbum::album {

struct KdfLimits {
    quint64 operations = 0;
    quint64 memoryBytes = 0;
};
// About 0.2 s on a two-core machine of 2026; twice libsodium's "interactive" memory.
inline constexpr KdfLimits kDefaultKdfLimits{3, quint64(128) << 20};
// The least Argon2id accepts; for tests, where hashing time is wasted time.
inline constexpr KdfLimits kFastestKdfLimits{1, 8192};
// A key record asking for more is refused before anything is hashed.
inline constexpr KdfLimits kKdfCap{16, quint64(1) << 30};

inline constexpr qint64 kChunkSize = 64 * 1024;

struct KeyRecord {
    int version = 2; // 1: "LYK1", binds only itself; 2: "LYK2", binds the parts below too
    KdfLimits limits;
    QByteArray salt;       // 16 bytes
    QByteArray albumId;    // 16 bytes, random per album, bound into every block and member line
    QByteArray nonce;      // 24 bytes
    QByteArray wrapped;    // the 32-byte data key and its 16-byte tag
    QByteArray boundText;  // the record as stored up to and including the album id
    QByteArray boundParts; // version 2: boundPartsOf() of the album the record belongs to
};

// What a version 2 key record binds besides its own text: the cover's BLAKE2b-256 hash, the number
// of members and line 2 exactly as stored.
QByteArray boundPartsOf(QByteArrayView coverHash, qint64 memberCount, QByteArrayView storedLine2);
// The hash boundPartsOf wants, of the cover's bytes; read from album's start. Nothing when the
// device holds fewer than coverLength bytes.
std::optional<QByteArray> coverHashOf(QIODevice& album, qint64 coverLength);
QByteArray coverHashOf(QByteArrayView cover);

// True when line 3 claims to be a key record of ours.
bool looksLikeKeyRecord(QByteArrayView line);
// Nothing when the line is not a well-formed key record of an album with these bound parts (a
// version 1 record ignores them): a record or part spoilt on the disk is a damaged album.
std::optional<KeyRecord> parseKeyRecord(QByteArrayView line, QByteArrayView boundParts);
QByteArray formatKeyRecord(const KeyRecord& record);

struct AlbumKey {
    SecureBytes dataKey; // 32 bytes
    QByteArray albumId;
    bool isValid() const { return dataKey.size() == 32 && albumId.size() == 16; }
    AlbumKey clone() const { return {dataKey.clone(), albumId}; }
};

AlbumKey newAlbumKey();
// Wraps key under password with fresh salt and nonce, bound to boundParts (a version 2 record).
KeyRecord wrapKey(const AlbumKey& key, const SecureBytes& password, KdfLimits limits,
                  const QByteArray& boundParts);
// WrongPassword when the password does not open the record; Damaged when its limits are past the cap.
Result<AlbumKey> unwrapKey(const KeyRecord& record, const SecureBytes& password);

// A member line: number, name and note (GBK), encrypted and bound to the album and the ordinal.
QByteArray encryptMemberLine(const AlbumKey& key, int ordinal, QByteArrayView plain);
std::optional<QByteArray> decryptMemberLine(const AlbumKey& key, int ordinal, QByteArrayView stored);

// The stored length of a member of plainLength bytes.
qint64 encryptedLength(qint64 plainLength);
// Nothing when no plain length gives this stored length.
std::optional<qint64> plainLengthOf(qint64 encryptedLength);

// Encrypts exactly plainLength bytes of from (from its current position) to the end of to.
// Returns the stored length.
Result<qint64> encryptBlock(QFileDevice& from, qint64 plainLength, QFileDevice& to, const AlbumKey& key,
                            int ordinal);
// The same into sink, which takes the stored bytes in order and says whether they were written.
// A failing sink gives an error of kind Io with an empty message, for the caller to word.
using BlockSink = std::function<bool(const char* data, qint64 size)>;
Result<qint64> encryptBlock(QFileDevice& from, qint64 plainLength, const BlockSink& sink, const AlbumKey& key,
                            int ordinal);
// Decrypts the block at offset (stored length) of album into to. Damaged when anything fails
// authentication: to may then hold a part, so callers write to a temporary they can drop.
Result<qint64> decryptBlock(QFileDevice& album, qint64 offset, qint64 length, QIODevice& to,
                            const AlbumKey& key, int ordinal);

} // namespace lyalbum::album
