// Writes an album of many empty members for bench/list-memory.sh: no cover, every member 0 bytes
// long with an empty name and note, so that nearly all of the file is its list record.
//   list_album [--named] OUT COUNT [PASSWORD]
// --named gives member m the name "照片_m.jpg", as bench/album.sh names the files of the zip
// archive it lists beside the album.
// With a password the members are sealed (each block is then a header and a tag) and the key
// record asks for the least hashing work, so that unlocking costs nothing worth measuring.

#include "core/album/AlbumCrypto.h"
#include "core/album/AlbumFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

using namespace lyalbum::album;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool named = args.removeAll(QStringLiteral("--named")) > 0;
    bool ok = false;
    const qint64 count = args.size() >= 3 ? args[2].toLongLong(&ok) : 0;
    if (!ok || count < 0 || args.size() > 4) {
        std::fputs("usage: list_album [--named] OUT COUNT [PASSWORD]\n", stderr);
        return 2;
    }
    QFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "list_album: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    const bool withPassword = args.size() == 4;
    AlbumKey key;
    QByteArray keyRecord;
    QList<qint64> lengths(count + 1, 0);
    if (withPassword) {
        key = newAlbumKey();
        const QByteArray bound =
            boundPartsOf(coverHashOf(QByteArrayView()), count, storedItemCountLine(count));
        keyRecord = formatKeyRecord(wrapKey(key, SecureBytes::fromText(args[3]), kFastestKdfLimits, bound));
        QTemporaryFile empty;
        if (!empty.open())
            return 1;
        const BlockSink sink = [&out](const char* data, qint64 size) {
            return out.write(data, size) == size;
        };
        for (qint64 m = 1; m <= count; ++m) {
            const auto sealed = encryptBlock(empty, 0, sink, key, int(m));
            if (!sealed)
                return 1;
            lengths[m] = sealed.value();
        }
    }
    qint64 position = 1;
    for (qint64 length : lengths)
        position += length;

    QByteArray record =
        storedLengthsLine(lengths) + "\r\n" + storedItemCountLine(count) + "\r\n" + keyRecord + "\r\n";
    for (qint64 m = 1; m <= count; ++m) {
        const QString name = named ? QStringLiteral("照片_%1.jpg").arg(m) : QString();
        record += *encodeMemberLine(m + 3, name, u"", int(m), withPassword ? &key : nullptr) + "\r\n";
        if (record.size() >= (1 << 20) || m == count) {
            if (out.write(record) != record.size())
                return 1;
            record.clear();
        }
    }
    const QByteArray trailer = buildTrailer(position);
    if (out.write(record) != record.size() || out.write(trailer) != trailer.size() || !out.flush())
        return 1;
    return 0;
}
