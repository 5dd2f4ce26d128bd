/*
 * Hands each HEIF request to the libheif plugin's table, turning a path or bytes into a
 * HeifSource. When the plugin is not there, sizes and decodes fail with NotRecognised and
 * thumbnails give nothing. A decode first counts the primary image's grid tiles from the file's
 * index and passes them on. Every plugin call that decodes gets takeDecodeMemory to draw on the
 * program's shared decode pool.
 */
#include "HeifPictures.h"

#include "DecodeMemory.h"
#include "HeifIndex.h"
#include "HeifPlugin.h"
#include "core/plugins/PluginLibrary.h"

#include <QBuffer>
#include <QFile>

namespace lyalbum::imaging {

namespace {

// libheif is loaded with the first HEIF file; without its plugin every one is a picture that
// cannot be shown.
const HeifPlugin* heif() {
    return plugins::plugin<HeifPlugin>();
}

Error unreadable() {
    return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。")};
}

// Blocks until bytes fit in the shared pool; the Share goes into a type-erased shared_ptr so the
// plugin holds it without knowing the type, and its destructor gives the bytes back when the last
// copy goes.
std::shared_ptr<void> takeDecodeMemory(qint64 bytes) {
    return std::make_shared<DecodeMemory::Share>(DecodeMemory::shared().take(bytes));
}

HeifSource fileSource(const QString& path) {
    return HeifSource{path, {}};
}

HeifSource bytesSource(const QByteArray& bytes) {
    return HeifSource{{}, bytes};
}

Result<DecodedPicture> decodeSource(const HeifSource& source, int tiles, const DecodeSizeFor& sizeFor) {
    const HeifPlugin* plugin = heif();
    if (!plugin)
        return unreadable();
    return plugin->decode(source, tiles, sizeFor, takeDecodeMemory);
}

std::optional<QImage> thumbnailOf(const HeifSource& source, QSize needed) {
    const HeifPlugin* plugin = heif();
    if (!plugin)
        return std::nullopt;
    return plugin->thumbnail(source, needed, takeDecodeMemory);
}

} // namespace

bool isHeifHead(QByteArrayView head) {
    // Only a file that begins with an "ftyp" box is asked of libheif: a JPEG never loads it.
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    const HeifPlugin* plugin = heif();
    // Without the plugin an ftyp file is still claimed, so it fails as NotRecognised rather than
    // going to Qt.
    return !plugin || plugin->isHeifHead(head);
}

Result<QSize> readHeifSize(const QString& path) {
    const HeifPlugin* plugin = heif();
    return plugin ? plugin->readSize(fileSource(path)) : unreadable();
}

Result<QSize> readHeifSize(const QByteArray& bytes) {
    const HeifPlugin* plugin = heif();
    return plugin ? plugin->readSize(bytesSource(bytes)) : unreadable();
}

Result<DecodedPicture> decodeHeif(const QString& path, const DecodeSizeFor& sizeFor) {
    QFile file(path);
    // A file that does not open counts no tiles; the plugin is still asked to decode it by path.
    const int tiles = file.open(QIODevice::ReadOnly) ? heifGridTiles(file) : 0;
    return decodeSource(fileSource(path), tiles, sizeFor);
}

Result<DecodedPicture> decodeHeif(const QByteArray& bytes, const DecodeSizeFor& sizeFor) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeSource(bytesSource(bytes), heifGridTiles(buffer), sizeFor);
}

std::optional<QImage> heifThumbnail(const QString& path, QSize needed) {
    return thumbnailOf(fileSource(path), needed);
}

std::optional<QImage> heifThumbnail(const QByteArray& bytes, QSize needed) {
    return thumbnailOf(bytesSource(bytes), needed);
}

Result<HeifThumbnail> readHeifThumbnail(const QString& path, const DecodeSizeFor& sizeFor) {
    const HeifPlugin* plugin = heif();
    if (!plugin)
        return unreadable();
    return plugin->readThumbnail(fileSource(path), sizeFor, takeDecodeMemory);
}

} // namespace lyalbum::imaging
