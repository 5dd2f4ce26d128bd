#pragma once
// The table of the HEIF plugin (lyalbum_heif, src/plugins/heif): libheif and its decoders behind
// the functions of HeifPictures.h. Change kStamp whenever the table changes.

#include "HeifPictures.h"

#include <functional>
#include <memory>

namespace lyalbum::imaging {

// A HEIF file on disk (path), or in memory (bytes, when path is empty).
struct HeifSource {
    QString path;
    QByteArray bytes;
};

// Holds decode memory of the program's pool (DecodeMemory::shared()) until the handle goes: a
// plugin has no pool of its own.
using TakeDecodeMemory = std::function<std::shared_ptr<void>(qint64 bytes)>;

struct HeifPlugin {
    static constexpr char kFamily[] = "heif";
    static constexpr char kStamp[] = "lyalbum heif 1";

    bool (*isHeifHead)(QByteArrayView head);
    Result<QSize> (*readSize)(const HeifSource& source);
    // tiles: the primary image's grid tiles (heifGridTiles).
    Result<DecodedPicture> (*decode)(const HeifSource& source, int tiles, const DecodeSizeFor& sizeFor,
                                     const TakeDecodeMemory& memory);
    std::optional<QImage> (*thumbnail)(const HeifSource& source, QSize needed,
                                       const TakeDecodeMemory& memory);
    Result<HeifThumbnail> (*readThumbnail)(const HeifSource& source, const DecodeSizeFor& sizeFor,
                                           const TakeDecodeMemory& memory);
};

} // namespace lyalbum::imaging
