// Feeds arbitrary bytes to the album reader: it must refuse or accept them without crashing,
// without reading past the data, and every member it accepts must lie inside the data.

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto index = lyalbum::album::readAlbumIndex(buffer);
    if (!index)
        return 0;
    for (const auto& member : index->members) {
        if (member.offset < 0 || member.length < 0 || member.offset + member.length > bytes.size())
            std::abort();
        const QString name = lyalbum::album::safeMemberFileName(member.name);
        if (name.contains(u'/') || name == u"." || name == u"..")
            std::abort();
    }
    return 0;
}
