/*
 * Caches one entry per album path holding its opened index, the keyring's key and a file handle,
 * so members of one album are read without opening the index again. Whole members go through
 * album::readMember; heads and tails go through readPart, which reads a plain member by seeking
 * straight to it and decrypts a password member into a sink that keeps only the wanted bytes. An
 * entry is made on first use and kept even when opening failed, so that album's later calls return
 * the same error.
 */
#include "AlbumShelf.h"

#include "core/album/AlbumCrypto.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"

#include <QFile>

namespace lyalbum::workset {

namespace {

// Takes decrypted bytes until it holds enough, then refuses more, which ends the decryption early.
class HeadSink : public QIODevice {
public:
    // Opened for writing at once, so decryptBlock can write into it straight away.
    explicit HeadSink(qint64 wanted) : wanted_(wanted) { open(QIODevice::WriteOnly); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Refuses only once enough is held, so the last accepted chunk may carry bytes past
        // wanted: with wanted 100 and chunks of 64, two chunks are taken and bytes holds 128.
        if (bytes.size() >= wanted_)
            return -1;
        bytes.append(data, size);
        return size;
    }

private:
    qint64 wanted_;
};

// Keeps only the last bytes of what is decrypted through it.
class TailSink : public QIODevice {
public:
    explicit TailSink(qint64 wanted) : wanted_(wanted) { open(QIODevice::WriteOnly); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        bytes.append(data, size);
        // Trims from the front after each append, so memory stays near wanted plus one chunk,
        // however long the member is.
        if (bytes.size() > wanted_)
            bytes.remove(0, bytes.size() - wanted_);
        return size;
    }

private:
    qint64 wanted_;
};

} // namespace

struct AlbumShelf::Shelved {
    Result<album::AlbumIndex> index = Error{};
    const album::AlbumKey* key = nullptr;
    QFile file;
};

AlbumShelf::AlbumShelf(const album::Keyring& keyring) : keyring_(keyring) {}
AlbumShelf::~AlbumShelf() = default;

// Returns a reference to an object owned by a shared_ptr in the hash, so it stays valid when later
// insertions rehash albums_.
AlbumShelf::Shelved& AlbumShelf::shelved(const QString& albumPath) {
    auto found = albums_.find(albumPath);
    if (found == albums_.end()) {
        auto entry = std::make_shared<Shelved>();
        entry->key = keyring_.key(albumPath);
        entry->index = album::openAlbum(albumPath, entry->key);
        entry->file.setFileName(albumPath);
        found = albums_.insert(albumPath, std::move(entry));
    }
    return **found;
}

const Result<album::AlbumIndex>& AlbumShelf::index(const QString& albumPath) {
    return shelved(albumPath).index;
}

Result<QByteArray> AlbumShelf::read(const QString& albumPath, int ordinal) {
    Shelved& entry = shelved(albumPath);
    if (!entry.index)
        return entry.index.error();
    return album::readMember(albumPath, entry.index.value(), ordinal, entry.key);
}

Result<QByteArray> AlbumShelf::readHead(const QString& albumPath, int ordinal, qint64 bytes) {
    return readPart(albumPath, ordinal, bytes, End::Head);
}

Result<QByteArray> AlbumShelf::readTail(const QString& albumPath, int ordinal, qint64 bytes) {
    return readPart(albumPath, ordinal, bytes, End::Tail);
}

Result<QByteArray> AlbumShelf::readPart(const QString& albumPath, int ordinal, qint64 bytes, End end) {
    Shelved& entry = shelved(albumPath);
    if (!entry.index)
        return entry.index.error();
    const album::AlbumIndex& index = entry.index.value();
    if (ordinal < 1 || ordinal > index.members.size())
        return album::damaged();
    const album::Member& member = index.members[ordinal - 1];
    // The file stays open in the entry after the first part is read, for later reads from the same
    // album.
    if (!entry.file.isOpen() && !entry.file.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + albumPath};
    if (index.hasPassword()) {
        if (!entry.key)
            return album::lockedAlbum();
        if (end == End::Tail) {
            // The stream is read in order: all of it goes through, only its end is kept.
            TailSink tail(bytes);
            if (const auto done =
                    album::decryptBlock(entry.file, member.offset, member.length, tail, *entry.key, ordinal);
                !done)
                return done.error();
            return tail.bytes;
        }
        HeadSink head(bytes);
        const auto done =
            album::decryptBlock(entry.file, member.offset, member.length, head, *entry.key, ordinal);
        // A refused write only means enough was read; every chunk handed on was authenticated.
        if (!done && (done.error().kind != ErrorKind::Io || head.bytes.isEmpty()))
            return done.error();
        return head.bytes;
    }
    // Clamped to the member's length, so a 128-byte tail of a 100-byte member seeks to offset + 0
    // and reads 100.
    const qint64 wanted = std::min(bytes, member.length);
    if (!entry.file.seek(member.offset + (end == End::Tail ? member.length - wanted : 0)))
        return album::damaged();
    const QByteArray part = entry.file.read(wanted);
    if (part.size() != wanted)
        return album::damaged();
    return part;
}

} // namespace lyalbum::workset
