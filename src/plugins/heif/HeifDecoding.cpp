// libheif behind the table of HeifPlugin.h.

#include "core/imaging/DecodeMemory.h"
#include "core/imaging/HeifPlugin.h"
#include "core/plugins/PluginLibrary.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>

#include <libheif/heif.h>

#include <cmath>
#include <memory>
#include <vector>

namespace lyalbum::imaging {

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using ContextPtr = std::unique_ptr<heif_context, ContextFree>;
using HandlePtr = std::unique_ptr<heif_image_handle, HandleRelease>;

// Loads the plugins a libheif built with them has; once per process, never undone.
void initialiseLibheif() {
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
}

Error undecodable(const heif_error& error) {
    return Error{
        ErrorKind::NotRecognised,
        QStringLiteral("不认识的图片，无法显示。（%1）").arg(QString::fromUtf8(error.message).simplified())};
}

Error cannotOpen(const QString& path) {
    return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + path};
}

// The file's index read, its primary image found. For a file, libheif reads the boxes it needs
// and later only the items decoded; bytes must outlive the context (read without a copy).
struct Opened {
    ContextPtr context;
    HandlePtr primary;
};

Result<Opened> primaryOf(ContextPtr context, heif_error read) {
    if (read.code != heif_error_Ok)
        return undecodable(read);
    heif_image_handle* primary = nullptr;
    if (const heif_error found = heif_context_get_primary_image_handle(context.get(), &primary);
        found.code != heif_error_Ok)
        return undecodable(found);
    return Opened{std::move(context), HandlePtr(primary)};
}

Result<Opened> openFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return cannotOpen(path);
    initialiseLibheif();
    ContextPtr context(heif_context_alloc());
    const heif_error read =
        heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr);
    if (read.code == heif_error_Input_does_not_exist)
        return cannotOpen(path);
    return primaryOf(std::move(context), read);
}

Result<Opened> openHeif(const HeifSource& source) {
    if (!source.path.isEmpty())
        return openFile(source.path);
    initialiseLibheif();
    ContextPtr context(heif_context_alloc());
    // The source's bytes outlive the context: read without a copy.
    const heif_error read = heif_context_read_from_memory_without_copy(
        context.get(), source.bytes.constData(), size_t(source.bytes.size()), nullptr);
    return primaryOf(std::move(context), read);
}

// Width and height after the transforms (libheif swaps them for a quarter turn and crops).
QSize uprightSizeOf(const heif_image_handle* handle) {
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

Result<QSize> sizeOf(const Result<Opened>& opened) {
    if (!opened)
        return opened.error();
    const QSize size = uprightSizeOf(opened->primary.get());
    if (size.isEmpty())
        return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。")};
    return size;
}

void releaseImage(void* image) {
    heif_image_release(static_cast<heif_image*>(image));
}

Error tooLarge() {
    return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。（图片太大）")};
}

// A decoded image with the memory its decode was granted, held until it has been scaled.
struct Decoded {
    QImage image;
    std::shared_ptr<void> share;
};

// The image behind handle, upright, 8 bits a channel: a QImage over libheif's own buffer (no copy).
// Costed from the index first: libheif decodes into planes of the coded size (the grid's whole
// canvas) at up to two bytes a sample, then converts them into the four bytes a pixel asked for.
Result<Decoded> decodeHandle(heif_image_handle* handle, int tiles, const TakeDecodeMemory& memory) {
    const QSize size = uprightSizeOf(handle);
    const QSize coded(std::max(size.width(), heif_image_handle_get_ispe_width(handle)),
                      std::max(size.height(), heif_image_handle_get_ispe_height(handle)));
    const qint64 pixels = qint64(coded.width()) * coded.height();
    if (size.isEmpty())
        return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。")};
    // Each tile is decoded by a decoder of its own: a thousand copies of one small tile cost
    // little file and much time.
    if (pixels * 4 > kMostPictureBytes || tiles > kMostHeifTiles)
        return tooLarge();
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const int sampleBytes = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
    const qint64 planes = pixels * sampleBytes * (alpha ? 4 : 3);
    std::shared_ptr<void> share = memory(planes + pixels * 4);

    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    // Always four bytes a pixel: Qt scales and draws 32-bit pictures fastest.
    const heif_error error =
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
    if (error.code != heif_error_Ok)
        return undecodable(error);
    int stride = 0;
    const uint8_t* pixelData = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!pixelData || width <= 0 || height <= 0) {
        heif_image_release(decoded);
        return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。")};
    }
    const QImage::Format format = !alpha ? QImage::Format_RGBX8888
                                  : heif_image_handle_is_premultiplied_alpha(handle)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    QImage image(pixelData, width, height, stride, format, releaseImage, decoded);

    if (heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_not_present) {
        const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle);
        if (iccSize > 0) {
            QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
            if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
                image.setColorSpace(QColorSpace::fromIccProfile(icc));
        }
    }
    return Decoded{std::move(image), std::move(share)};
}

Result<DecodedPicture> decodeOpened(const Result<Opened>& opened, int tiles, const DecodeSizeFor& sizeFor,
                                    const TakeDecodeMemory& memory) {
    const Result<QSize> full = sizeOf(opened);
    if (!full)
        return full.error();
    QSize wanted = sizeFor ? sizeFor(full.value()) : QSize();
    Result<Decoded> decoded = decodeHandle(opened->primary.get(), tiles, memory);
    if (!decoded)
        return decoded.error();
    QImage picture = std::move(decoded->image);
    // A decoder that disagrees with the index: the picture is what was decoded, never blown up
    // to the size the index claims.
    QSize size = full.value();
    if (picture.size() != size) {
        size = picture.size();
        wanted = sizeFor ? sizeFor(size) : QSize();
    }
    if (wanted.isValid() && !wanted.isEmpty() && wanted.width() < size.width() &&
        wanted.height() < size.height())
        picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return DecodedPicture{std::move(picture), size};
}

bool sameShape(QSize a, QSize b) {
    return std::abs((double(a.width()) * b.height()) / (double(a.height()) * b.width()) - 1) <= 0.02;
}

std::optional<QImage> thumbnailOf(const Result<Opened>& opened, QSize needed,
                                  const TakeDecodeMemory& memory) {
    if (!opened)
        return std::nullopt;
    heif_image_handle* primary = opened->primary.get();
    const QSize picture = uprightSizeOf(primary);
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0 || picture.isEmpty())
        return std::nullopt;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    HandlePtr best;
    for (const heif_item_id id : ids) {
        heif_image_handle* found = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &found).code != heif_error_Ok)
            continue;
        HandlePtr thumbnail(found);
        const QSize size = uprightSizeOf(thumbnail.get());
        if (size.isEmpty() || size.width() < needed.width() || size.height() < needed.height() ||
            !sameShape(size, picture))
            continue;
        if (!best || size.width() < uprightSizeOf(best.get()).width())
            best = std::move(thumbnail);
    }
    if (!best)
        return std::nullopt;
    Result<Decoded> image = decodeHandle(best.get(), 0, memory);
    if (!image)
        return std::nullopt;
    return std::move(image->image);
}

bool isHeif(QByteArrayView head) {
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.data()),
                               int(std::min<qsizetype>(head.size(), 1 << 16))) != heif_filetype_no;
}

Result<QSize> readSize(const HeifSource& source) {
    return sizeOf(openHeif(source));
}

Result<DecodedPicture> decode(const HeifSource& source, int tiles, const DecodeSizeFor& sizeFor,
                              const TakeDecodeMemory& memory) {
    return decodeOpened(openHeif(source), tiles, sizeFor, memory);
}

std::optional<QImage> thumbnail(const HeifSource& source, QSize needed, const TakeDecodeMemory& memory) {
    return thumbnailOf(openHeif(source), needed, memory);
}

Result<HeifThumbnail> readThumbnail(const HeifSource& source, const DecodeSizeFor& sizeFor,
                                    const TakeDecodeMemory& memory) {
    const Result<Opened> opened = openHeif(source);
    const Result<QSize> full = sizeOf(opened);
    if (!full)
        return full.error();
    const QSize needed = sizeFor ? sizeFor(full.value()) : full.value();
    return HeifThumbnail{full.value(), thumbnailOf(opened, needed, memory)};
}

const HeifPlugin kTable{isHeif, readSize, decode, thumbnail, readThumbnail};

} // namespace

} // namespace lyalbum::imaging

extern "C" Q_DECL_EXPORT const void* lyalbumPluginTable(const char* stamp) {
    return lyalbum::plugins::tableFor(stamp, lyalbum::imaging::kTable);
}
