#pragma once
// What libheif 1.15 does not tell about a HEIF file: how many tiles its primary image is made of.
// A grid names each tile by a "dimg" reference from the grid item; the same small tile may be
// named a thousand times. Read from the file's "meta" box alone.

#include <QIODevice>

namespace lyalbum::imaging {

// The tiles of the primary image's grid, 0 when it is no grid or the index does not read.
// Reads the top-level boxes from the device's start, skipping the picture data.
int heifGridTiles(QIODevice& device);

} // namespace lyalbum::imaging
