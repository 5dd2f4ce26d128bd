#include "SongDecoder.h"

#include "AvDecoder.h"
#include "Mp3Decoder.h"
#include "SongView.h"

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

} // namespace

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
        return widen(AvDecoder::openFile(path));
    return widen(Mp3Decoder::openFile(path));
}

Result<std::unique_ptr<SongDecoder>> openSongBytes(QByteArray bytes) {
    const ReadAt read = [&bytes](qint64 offset, qint64 size) { return bytes.mid(offset, size); };
    const qsizetype tags = std::min<qint64>(id3v2TagsEnd(read, bytes.size()), bytes.size());
    if (isNonMp3Song(QByteArrayView(bytes).sliced(tags)))
        return widen(AvDecoder::openBytes(std::move(bytes)));
    return widen(Mp3Decoder::openBytes(std::move(bytes)));
}

} // namespace lyalbum::player
