// Feeds arbitrary bytes to the album reader: it must refuse or accept them without crashing,
// without reading past the data, and every member it accepts must lie inside the data. Password
// albums go on to the key record, the member lines and the blocks under a fixed key, which
// nearly always fails authentication: that path must fail cleanly too.

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::album;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto index = readAlbumIndex(buffer);
    if (!index)
        return 0;
    for (const auto& member : index->members) {
        if (member.offset < 0 || member.length < 0 || member.offset + member.length > bytes.size())
            std::abort();
        const QString name = safeMemberFileName(member.name);
        if (name.contains(u'/') || name == u"." || name == u"..")
            std::abort();
    }
    if (!index->hasPassword())
        return 0;
    static const AlbumKey key{SecureBytes::copyOf(QByteArray(32, 'k')), QByteArray(16, 'i')};
    AlbumKey forThisAlbum = key.clone();
    forThisAlbum.albumId = index->keyRecord->albumId;
    (void)unlockIndex(index.value(), forThisAlbum);
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        return 0;
    file.resize(0);
    file.write(bytes);
    QByteArray sink;
    QBuffer out(&sink);
    out.open(QIODevice::WriteOnly);
    for (int m = 1; m <= index->members.size() && m <= 4; ++m) {
        const auto& member = index->members[m - 1];
        (void)decryptBlock(file, member.offset, member.length, out, forThisAlbum, m);
    }
    return 0;
}
