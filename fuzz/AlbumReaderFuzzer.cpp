// Feeds arbitrary bytes to the album reader: it must refuse or accept them without crashing,
// without reading past the data, and every member it accepts must lie inside the data. Password
// albums go on to the key record, the member lines and the blocks under a fixed key, which
// nearly always fails authentication: that path must fail cleanly too.

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include <QBuffer>
#include <QSet>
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
    QStringList names;
    for (const auto& member : index->members) {
        if (member.offset < 0 || member.length < 0 || member.offset + member.length > bytes.size())
            std::abort();
        if (index->hasPassword() && encryptedLength(member.plainLength) != member.length)
            std::abort(); // only the writer's lengths are accepted
        names.append(member.name);
    }
    // Every file name extraction would write stays in its folder, fits the file system and is
    // one Windows can hold; repeated names never collide, with or without case folding.
    for (const bool foldCase : {false, true}) {
        const QStringList written = extractionNames(names, foldCase);
        QSet<QString> seen;
        for (const QString& name : written) {
            if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(u':') ||
                name.endsWith(u'.') || name.endsWith(u' ') || name.toUtf8().size() > kMaxFileNameBytes)
                std::abort();
            const QString key = foldCase ? name.toCaseFolded() : name;
            if (seen.contains(key))
                std::abort();
            seen.insert(key);
        }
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
