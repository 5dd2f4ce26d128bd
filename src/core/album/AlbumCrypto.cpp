#include "AlbumCrypto.h"
#include "core/common/FileErrors.h"

#include "AlbumFormat.h"

#include <QtEndian>

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace lyalbum::album {
namespace {

// Record tags: version 1 binds only the record's own head, and version 2 also binds the bound
// parts. wrapKey writes version 2 only.
constexpr char kKeyTagV1[] = "LYK1";
constexpr char kKeyTagV2[] = "LYK2";
// Each stored chunk is one plain chunk plus libsodium's 17-byte secretstream tag. The stream
// header in front of the chunks is 24 bytes.
constexpr qint64 kStoredChunk = kChunkSize + crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr qint64 kHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// Blocks are read and written 16 chunks per I/O call. Both directions use this same span, which
// keeps chunk boundaries aligned within each read.
constexpr int kChunksPerRead = 16;
// Subkey number 1 under this context is the member-line key. Changing either the number or the
// context changes the key of every member line.
constexpr std::uint64_t kMemberLineSubkey = 1;
constexpr char kSubkeyContext[crypto_kdf_CONTEXTBYTES + 1] = "LYALBUM_";

const unsigned char* bytes(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}
unsigned char* bytes(QByteArray& array) {
    return reinterpret_cast<unsigned char*>(array.data());
}

QByteArray randomBytes(qsizetype size) {
    // Calls sodiumReady first, so the random generator is initialised before it is used.
    sodiumReady();
    QByteArray out(size, Qt::Uninitialized);
    randombytes_buf(out.data(), static_cast<size_t>(size));
    return out;
}

// The record's text before the nonce, as the writer makes it.
QByteArray recordHead(const KeyRecord& record) {
    // Fields are separated by single spaces, with numbers in decimal and the salt and id in
    // base64. parseKeyRecord's headSize counts these same five fields and their four spaces.
    return QByteArray(record.version == 1 ? kKeyTagV1 : kKeyTagV2) + ' ' +
           QByteArray::number(record.limits.operations) + ' ' +
           QByteArray::number(record.limits.memoryBytes) + ' ' + record.salt.toBase64() + ' ' +
           record.albumId.toBase64();
}

// What the wrapped key is bound to: the record's text before the nonce exactly as stored, and for
// version 2 the cover, the member count and line 2.
QByteArray wrapAssociatedData(const KeyRecord& record) {
    // boundText is the text exactly as stored, not a reformatting of it, so a parsed record
    // authenticates against the same bytes that were written.
    return record.version == 1 ? record.boundText : record.boundText + '\n' + record.boundParts;
}

// Album id and ordinal: a block or line moved to another place or album no longer authenticates.
QByteArray placeAssociatedData(const QByteArray& albumId, int ordinal, char kind) {
    // The layout is the 16-byte id, one kind byte ('L' for member lines, 'B' for blocks), then the
    // ordinal as 4 little-endian bytes: 21 bytes in all. For ordinal 3 the last four bytes are 03
    // 00 00 00. The kind byte keeps a member line from passing as that member's block.
    QByteArray ad = albumId;
    ad += kind;
    char le[4];
    qToLittleEndian<quint32>(static_cast<quint32>(ordinal), le);
    ad.append(le, 4);
    return ad;
}

// Unkeyed: it tells damage from a wrong password, it does not protect anything.
QByteArray checksum(QByteArrayView data) {
    // A 16-byte generic hash, which is 24 characters in base64, as stored in the record's last
    // field.
    QByteArray hash(16, Qt::Uninitialized);
    crypto_generichash(bytes(hash), static_cast<size_t>(hash.size()), bytes(data),
                       static_cast<unsigned long long>(data.size()), nullptr, 0);
    return hash;
}

// Digits as the writer writes them: no sign, no leading zero.
std::optional<quint64> parseUnsigned(QByteArrayView text) {
    // At most 19 digits, so the value always fits in 64 bits. "0" passes, while "07", "+7" and ""
    // do not, so each number has exactly one spelling.
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toULongLong();
}

std::optional<QByteArray> parseBase64(QByteArrayView text, qsizetype expectedSize) {
    // Any invalid base64 character, or a decoded size other than expected, rejects the field. The
    // size check ties each field to its libsodium length.
    auto decoded =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedSize)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QByteArray boundPartsOf(QByteArrayView coverHash, qint64 memberCount, QByteArrayView storedLine2) {
    QByteArray parts = coverHash.toByteArray();
    char le[8];
    qToLittleEndian<quint64>(static_cast<quint64>(memberCount), le);
    parts.append(le, 8);
    parts.append(storedLine2);
    return parts;
}

QByteArray coverHashOf(QByteArrayView cover) {
    // An unkeyed hash of crypto_generichash_BYTES (32 bytes) over cover bytes already held in
    // memory.
    QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(bytes(hash), static_cast<size_t>(hash.size()), bytes(cover),
                       static_cast<unsigned long long>(cover.size()), nullptr, 0);
    return hash;
}

std::optional<QByteArray> coverHashOf(QIODevice& album, qint64 coverLength) {
    // Streams the first coverLength bytes from offset 0 and yields the same hash as the in-memory
    // overload. A failed seek, a read error or an early end of file yields nothing.
    if (!album.seek(0))
        return std::nullopt;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    for (qint64 left = coverLength; left > 0;) {
        const qint64 got = album.read(buffer.data(), std::min<qint64>(buffer.size(), left));
        if (got <= 0)
            return std::nullopt;
        crypto_generichash_update(&state, bytes(buffer), static_cast<unsigned long long>(got));
        left -= got;
    }
    QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&state, bytes(hash), static_cast<size_t>(hash.size()));
    return hash;
}

bool looksLikeKeyRecord(QByteArrayView line) {
    // The trailing space is part of the test. Full validation of the record is left to
    // parseKeyRecord.
    return line.startsWith("LYK1 ") || line.startsWith("LYK2 ");
}

std::optional<KeyRecord> parseKeyRecord(QByteArrayView line, QByteArrayView boundParts) {
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    // Exactly eight space-separated fields: tag, operations, memory, salt, album id, nonce,
    // wrapped key and checksum. An extra or a missing space fails here.
    if (fields.size() != 8 || (fields[0] != kKeyTagV1 && fields[0] != kKeyTagV2))
        return std::nullopt;
    const int version = fields[0] == kKeyTagV1 ? 1 : 2;
    // A record spoilt on the disk is a damaged album, not a wrong password; for version 2 the same
    // holds for the parts it binds.
    const qsizetype checked = line.size() - fields[7].size() - 1;
    const QByteArray summed = version == 1 ? line.first(checked).toByteArray()
                                           : line.first(checked).toByteArray() + '\n' + boundParts;
    // The checksum is checked before any field is decoded. A spoilt record therefore comes back as
    // nothing, meaning damaged, and never reaches the password step.
    if (checksum(summed).toBase64() != fields[7])
        return std::nullopt;
    const auto operations = parseUnsigned(fields[1]);
    const auto memory = parseUnsigned(fields[2]);
    auto salt = parseBase64(fields[3], crypto_pwhash_SALTBYTES);
    auto albumId = parseBase64(fields[4], 16);
    auto nonce = parseBase64(fields[5], crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    auto wrapped = parseBase64(fields[6], 32 + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    if (!operations || !memory || !salt || !albumId || !nonce || !wrapped)
        return std::nullopt;
    // The lengths of the first five fields plus the four spaces between them give the text up to
    // the album id, which becomes boundText.
    const qsizetype headSize =
        fields[0].size() + fields[1].size() + fields[2].size() + fields[3].size() + fields[4].size() + 4;
    return KeyRecord{version,
                     {*operations, *memory},
                     *salt,
                     *albumId,
                     *nonce,
                     *wrapped,
                     line.first(headSize).toByteArray(),
                     version == 1 ? QByteArray() : boundParts.toByteArray()};
}

QByteArray formatKeyRecord(const KeyRecord& record) {
    // The checksum covers the fields it follows, and for version 2 also the bound parts after a
    // newline, the same way parseKeyRecord checks it.
    const QByteArray fields =
        recordHead(record) + ' ' + record.nonce.toBase64() + ' ' + record.wrapped.toBase64();
    const QByteArray summed = record.version == 1 ? fields : fields + '\n' + record.boundParts;
    return fields + ' ' + checksum(summed).toBase64();
}

AlbumKey newAlbumKey() {
    sodiumReady();
    // A random 32-byte data key and a random 16-byte album id; the keygen call fills the key in
    // place.
    AlbumKey key{SecureBytes(32), randomBytes(16)};
    crypto_aead_xchacha20poly1305_ietf_keygen(key.dataKey.data());
    return key;
}

namespace {

// The key that wraps the data key, from the password; nothing when hashing failed (out of memory).
std::optional<SecureBytes> passwordKey(const SecureBytes& password, const QByteArray& salt,
                                       KdfLimits limits) {
    SecureBytes derived(32);
    // An empty password has no buffer, but libsodium declares the password never null.
    static const char noPassword = 0;
    // password.size() still passes 0, so only the pointer is substituted.
    const char* text = password.size() > 0 ? reinterpret_cast<const char*>(password.data()) : &noPassword;
    // Argon2id with the record's salt and limits. A non-zero result yields nothing.
    if (crypto_pwhash(derived.data(), derived.size(), text, password.size(), bytes(salt), limits.operations,
                      static_cast<size_t>(limits.memoryBytes), crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return derived;
}

} // namespace

KeyRecord wrapKey(const AlbumKey& key, const SecureBytes& password, KdfLimits limits,
                  const QByteArray& boundParts) {
    // Always version 2, with a fresh salt and nonce, so wrapping the same key under the same
    // password twice gives two different records.
    KeyRecord record{2,
                     limits,
                     randomBytes(crypto_pwhash_SALTBYTES),
                     key.albumId,
                     randomBytes(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES),
                     {},
                     {},
                     boundParts};
    // Must be set before wrapAssociatedData runs, because that function reads boundText.
    record.boundText = recordHead(record);
    const auto wrapping = passwordKey(password, record.salt, limits);
    // When password hashing fails, a default-constructed KeyRecord is returned.
    if (!wrapping)
        return {};
    const QByteArray ad = wrapAssociatedData(record);
    // The 32 key bytes plus the 16-byte AEAD tag make 48 bytes, the size parseKeyRecord requires
    // for this field.
    record.wrapped.resize(
        static_cast<qsizetype>(key.dataKey.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES));
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytes(record.wrapped), &length, key.dataKey.data(), key.dataKey.size(), bytes(ad),
        static_cast<unsigned long long>(ad.size()), nullptr, bytes(record.nonce), wrapping->data());
    return record;
}

Result<AlbumKey> unwrapKey(const KeyRecord& record, const SecureBytes& password) {
    if (!sodiumReady())
        return Error{ErrorKind::Io, QStringLiteral("无法启动加密库。")};
    // The limits come from the file, so they are checked against libsodium's minimums and kKdfCap
    // before any hashing. A record outside that range is treated as damaged and is never hashed.
    if (record.limits.operations < crypto_pwhash_OPSLIMIT_MIN ||
        record.limits.operations > kKdfCap.operations ||
        record.limits.memoryBytes < crypto_pwhash_MEMLIMIT_MIN ||
        record.limits.memoryBytes > kKdfCap.memoryBytes)
        return damaged();
    const auto wrapping = passwordKey(password, record.salt, record.limits);
    if (!wrapping)
        return Error{ErrorKind::Io, QStringLiteral("内存不足，无法打开此相册。")};
    AlbumKey key{SecureBytes(32), record.albumId};
    const QByteArray ad = wrapAssociatedData(record);
    unsigned long long length = 0;
    // The record has already passed its checksum, so a decryption failure here is taken as a wrong
    // password. A decrypted length other than 32 is treated the same way.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            key.dataKey.data(), &length, nullptr, bytes(record.wrapped),
            static_cast<unsigned long long>(record.wrapped.size()), bytes(ad),
            static_cast<unsigned long long>(ad.size()), bytes(record.nonce), wrapping->data()) != 0 ||
        length != 32)
        return Error{ErrorKind::WrongPassword, QStringLiteral("密码错误")};
    return key;
}

namespace {

SecureBytes memberLineKey(const AlbumKey& key) {
    // Derived with libsodium's KDF from the data key, so member lines are never sealed with the
    // data key itself, which keys the blocks.
    SecureBytes subkey(crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    crypto_kdf_derive_from_key(subkey.data(), subkey.size(), kMemberLineSubkey, kSubkeyContext,
                               key.dataKey.data());
    return subkey;
}

} // namespace

QByteArray encryptMemberLine(const AlbumKey& key, int ordinal, QByteArrayView plain) {
    const SecureBytes subkey = memberLineKey(key);
    const QByteArray ad = placeAssociatedData(key.albumId, ordinal, 'L');
    // The stored form is the nonce, then the ciphertext with its 16-byte tag, all base64-encoded.
    // A 10-byte line becomes 24 + 10 + 16 = 50 bytes, which is 68 characters.
    QByteArray stored = randomBytes(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    const qsizetype nonceSize = stored.size();
    stored.resize(nonceSize + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytes(stored) + nonceSize, &length, bytes(plain), static_cast<unsigned long long>(plain.size()),
        bytes(ad), static_cast<unsigned long long>(ad.size()), nullptr, bytes(stored), subkey.data());
    return stored.toBase64();
}

std::optional<QByteArray> decryptMemberLine(const AlbumKey& key, int ordinal, QByteArrayView stored) {
    auto decoded =
        QByteArray::fromBase64Encoding(stored.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead =
        crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Anything shorter than nonce plus tag, 40 bytes, cannot be a sealed line. A bad base64
    // character also yields nothing.
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    const QByteArray& sealed = decoded.decoded;
    const SecureBytes subkey = memberLineKey(key);
    const QByteArray ad = placeAssociatedData(key.albumId, ordinal, 'L');
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    unsigned long long length = 0;
    const qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // A wrong key, a changed byte, or a line stored under another ordinal or album id all fail
    // here and yield nothing.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytes(plain), &length, nullptr, bytes(sealed) + nonceSize,
                                                   static_cast<unsigned long long>(sealed.size() - nonceSize),
                                                   bytes(ad), static_cast<unsigned long long>(ad.size()),
                                                   bytes(sealed), subkey.data()) != 0)
        return std::nullopt;
    return plain;
}

qint64 encryptedLength(qint64 plainLength) {
    // There is always at least one chunk, so an empty block is 24 + 17 = 41 bytes. A block of
    // exactly two plain chunks is 24 + 2 × (chunk + 17) bytes.
    const qint64 chunks = std::max<qint64>(1, (plainLength + kChunkSize - 1) / kChunkSize);
    return kHeaderSize + plainLength + chunks * crypto_secretstream_xchacha20poly1305_ABYTES;
}

std::optional<qint64> plainLengthOf(qint64 storedLength) {
    // The inverse of encryptedLength. For example, 41 gives 0, and a header followed by two full
    // stored chunks gives two plain chunks.
    const qint64 body = storedLength - kHeaderSize;
    if (body < qint64(crypto_secretstream_xchacha20poly1305_ABYTES))
        return std::nullopt;
    // The chunk count rounds up, because the last chunk may be partial.
    const qint64 chunks = (body + kStoredChunk - 1) / kStoredChunk;
    const qint64 last = body - (chunks - 1) * kStoredChunk;
    // Only the first chunk can be empty: the writer never adds an empty chunk after a full one.
    if (last < qint64(crypto_secretstream_xchacha20poly1305_ABYTES) ||
        (chunks > 1 && last == qint64(crypto_secretstream_xchacha20poly1305_ABYTES)))
        return std::nullopt;
    // Subtracts each chunk's 17-byte tag from the body.
    return body - chunks * crypto_secretstream_xchacha20poly1305_ABYTES;
}

Result<qint64> encryptBlock(QFileDevice& from, qint64 plainLength, QFileDevice& to, const AlbumKey& key,
                            int ordinal) {
    // Wraps the sink overload around writes to `to`. Only a sink failure yields an I/O error with
    // an empty message, and that message is replaced here with the output file's cause; read
    // failures keep their own message.
    const auto written = encryptBlock(
        from, plainLength, [&to](const char* data, qint64 size) { return to.write(data, size) == size; }, key,
        ordinal);
    if (!written && written.error().kind == ErrorKind::Io && written.error().message.isEmpty())
        return Error{ErrorKind::Io, QStringLiteral("无法写入相册文件：") + fileErrorCause(to)};
    return written;
}

Result<qint64> encryptBlock(QFileDevice& from, qint64 plainLength, const BlockSink& sink, const AlbumKey& key,
                            int ordinal) {
    // The empty message marks a sink failure, which the QFileDevice overload recognises.
    const auto writeFailed = [] { return Error{ErrorKind::Io, QString()}; };
    crypto_secretstream_xchacha20poly1305_state state;
    unsigned char header[kHeaderSize];
    crypto_secretstream_xchacha20poly1305_init_push(&state, header, key.dataKey.data());
    // The 24-byte header is sent first and is counted in the returned length.
    if (!sink(reinterpret_cast<const char*>(header), kHeaderSize))
        return writeFailed();
    const QByteArray ad = placeAssociatedData(key.albumId, ordinal, 'B');

    QByteArray plain(kChunkSize * kChunksPerRead, Qt::Uninitialized);
    QByteArray sealed(kStoredChunk * kChunksPerRead, Qt::Uninitialized);
    qint64 done = 0;
    qint64 written = kHeaderSize;
    do {
        // Reads up to 16 chunks at a time. When plainLength is 0, `want` is 0 and the loop body
        // still runs once.
        const qint64 want = std::min<qint64>(plain.size(), plainLength - done);
        if (want > 0 && from.read(plain.data(), want) != want)
            return Error{ErrorKind::Io, QStringLiteral("文件在装入相册时读不完整：") + from.fileName()};
        qint64 sealedSize = 0;
        // With `want` at 0 this loop runs once and pushes an empty final chunk, so every block
        // ends with a final tag.
        for (qint64 at = 0; at < want || (want == 0 && at == 0); at += kChunkSize) {
            const qint64 piece = std::min<qint64>(kChunkSize, want - at);
            // The final tag goes on the chunk that ends the plain data. For exactly two plain
            // chunks that is the second chunk, so no empty chunk follows a full one, which
            // plainLengthOf requires.
            const bool last = done + at + piece == plainLength;
            unsigned long long length = 0;
            crypto_secretstream_xchacha20poly1305_push(
                &state, bytes(sealed) + sealedSize, &length, bytes(plain) + at,
                static_cast<unsigned long long>(piece), bytes(ad), static_cast<unsigned long long>(ad.size()),
                last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
            sealedSize += static_cast<qint64>(length);
            if (want == 0)
                break;
        }
        if (!sink(sealed.constData(), sealedSize))
            return writeFailed();
        written += sealedSize;
        done += want;
    } while (done < plainLength);
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    // The number of stored bytes written: the header plus every sealed chunk, equal to
    // encryptedLength(plainLength).
    return written;
}

Result<qint64> decryptBlock(QFileDevice& album, qint64 offset, qint64 length, QIODevice& to,
                            const AlbumKey& key, int ordinal) {
    // The stored length must decode to a valid plain length before anything is read.
    const auto plainLength = plainLengthOf(length);
    if (!plainLength || !album.seek(offset))
        return damaged();
    unsigned char header[kHeaderSize];
    if (album.read(reinterpret_cast<char*>(header), kHeaderSize) != kHeaderSize)
        return damaged();
    crypto_secretstream_xchacha20poly1305_state state;
    // A header rejected by init_pull is treated as damage.
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key.dataKey.data()) != 0)
        return damaged();
    const QByteArray ad = placeAssociatedData(key.albumId, ordinal, 'B');

    QByteArray sealed(kStoredChunk * kChunksPerRead, Qt::Uninitialized);
    QByteArray plain(kChunkSize * kChunksPerRead, Qt::Uninitialized);
    qint64 remaining = length - kHeaderSize;
    while (remaining > 0) {
        // sealed.size() is a multiple of kStoredChunk, so every read starts on a chunk boundary
        // and no chunk straddles two reads.
        const qint64 want = std::min<qint64>(sealed.size(), remaining);
        if (album.read(sealed.data(), want) != want)
            return damaged();
        qint64 plainSize = 0;
        for (qint64 at = 0; at < want; at += kStoredChunk) {
            const qint64 piece = std::min<qint64>(kStoredChunk, want - at);
            // True only for the chunk that ends the stored block.
            const bool last = remaining - at - piece == 0;
            unsigned long long produced = 0;
            unsigned char tag = 0;
            if (crypto_secretstream_xchacha20poly1305_pull(&state, bytes(plain) + plainSize, &produced, &tag,
                                                           bytes(sealed) + at,
                                                           static_cast<unsigned long long>(piece), bytes(ad),
                                                           static_cast<unsigned long long>(ad.size())) != 0)
                return damaged();
            // The final tag must close the block exactly: no chunk dropped, none added after it.
            if ((tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) != last)
                return damaged();
            plainSize += static_cast<qint64>(produced);
        }
        // Output is written one read span at a time, so when a later chunk fails, the device
        // already holds the earlier plaintext.
        if (to.write(plain.constData(), plainSize) != plainSize)
            return Error{ErrorKind::Io, QStringLiteral("无法写入文件：") + to.errorString()};
        remaining -= want;
    }
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    // The plain length computed from the stored size. It equals the number of bytes written, since
    // every chunk verified.
    return *plainLength;
}

} // namespace lyalbum::album
