#include "SongDecoder.h"

#include "AvPlugin.h"
#include "Mp3Decoder.h"
#include "SongView.h"
#include "core/plugins/PluginLibrary.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace lyalbum::player {

namespace {

constexpr qsizetype kHeadBytes = 64;

template <class D> Result<std::unique_ptr<SongDecoder>> widen(Result<std::unique_ptr<D>> opened) {
    if (!opened)
        return opened.error();
    return std::unique_ptr<SongDecoder>(std::move(opened).value());
}

// FFmpeg reads the song through its view when that differs: a comment of a million fields would
// hold it up for minutes.
void viewed(std::unique_ptr<QIODevice>& device) {
    SongView view = SongView::of(readerOf(*device), device->size(), SongView::Purpose::Sound);
    device->seek(0);
    if (!view.whole())
        device = std::make_unique<SongViewDevice>(std::move(device), std::move(view));
}

Result<std::unique_ptr<SongDecoder>> openAv(std::unique_ptr<QIODevice> device, const QString& name) {
    viewed(device);
    // Without its plugin (an install with a part missing) the song is one that cannot be played.
    const AvPlugin* av = plugins::plugin<AvPlugin>();
    if (!av)
        return Error{ErrorKind::Damaged, QStringLiteral("不是可以播放的音乐文件：%1").arg(name)};
    return av->open(std::move(device), name);
}

} // namespace

Result<std::unique_ptr<SongDecoder>> openAvFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return Error{ErrorKind::Io, QStringLiteral("找不到文件：%1").arg(path)};
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法读取文件：%1").arg(path)};
    return openAv(std::move(file), path);
}

Result<std::unique_ptr<SongDecoder>> openAvBytes(QByteArray bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return openAv(std::move(buffer), QString());
}

bool isNonMp3Song(QByteArrayView head) {
    const bool riff = head.startsWith("RIFF") || head.startsWith("RF64") || head.startsWith("BW64");
    return head.startsWith("fLaC") || head.startsWith("OggS") ||
           (head.size() >= 12 && riff && head.sliced(8, 4) == "WAVE") ||
           (head.size() >= 8 && head.sliced(4, 4) == "ftyp");
}

Result<std::unique_ptr<SongDecoder>> openSongFile(const QString& path) {
    // Only a regular file is a song: a pipe named .ogg would block its reader until a writer came.
    if (!QFileInfo(path).isFile())
        return Error{ErrorKind::Io, QStringLiteral("找不到文件：%1").arg(path)};
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) {
        // A FLAC file may carry an ID3v2 tag (or two) before its own header.
        const qint64 tags = id3v2TagsEnd(readerOf(file), file.size());
        if (file.seek(tags))
            head = file.read(kHeadBytes);
    }
    if (isNonMp3Song(head))
        return openAvFile(path);
    return widen(Mp3Decoder::openFile(path));
}

Result<std::unique_ptr<SongDecoder>> openSongBytes(QByteArray bytes) {
    const ReadAt read = [&bytes](qint64 offset, qint64 size) { return bytes.mid(offset, size); };
    const qsizetype tags = std::min<qint64>(id3v2TagsEnd(read, bytes.size()), bytes.size());
    if (isNonMp3Song(QByteArrayView(bytes).sliced(tags)))
        return openAvBytes(std::move(bytes));
    return widen(Mp3Decoder::openBytes(std::move(bytes)));
}

} // namespace lyalbum::player
