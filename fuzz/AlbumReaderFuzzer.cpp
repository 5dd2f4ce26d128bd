// Feeds arbitrary bytes to the album reader: it must refuse or accept them without crashing,
// without reading past the data, and every member it accepts must lie inside the data. Password
// albums go on to the key record, the member lines and the blocks.

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include "FuzzSeeds.h"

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
    // The seed password albums are made with kFuzzPassword at the cheapest key derivation: their
    // key opens, so inputs grown from them reach the member lines and blocks past authentication.
    // Other records get a fixed key, which fails authentication: that path must fail cleanly too.
    AlbumKey forThisAlbum;
    const KeyRecord& record = *index->keyRecord;
    if (record.limits.operations == kFastestKdfLimits.operations &&
        record.limits.memoryBytes == kFastestKdfLimits.memoryBytes) {
        if (auto opened = unwrapKey(record, SecureBytes::fromText(QString::fromLatin1(kFuzzPassword))))
            forThisAlbum = std::move(opened.value());
    }
    if (!forThisAlbum.isValid())
        forThisAlbum = {SecureBytes::copyOf(QByteArray(32, 'k')), record.albumId};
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
