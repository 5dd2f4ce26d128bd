#include "SongDecoder.h"

#include "AvDecoder.h"
#include "Mp3Decoder.h"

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

// The size of an ID3v2 tag at the head, 0 when there is none.
qsizetype id3v2Size(QByteArrayView head) {
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    qsizetype size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (static_cast<unsigned char>(head[i]) & 0x7F);
    const bool footer = static_cast<unsigned char>(head[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

} // namespace

bool isNonMp3Song(QByteArrayView head) {
    return head.startsWith("fLaC") || head.startsWith("OggS") ||
           (head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WAVE") ||
           (head.size() >= 8 && head.sliced(4, 4) == "ftyp");
}

Result<std::unique_ptr<SongDecoder>> openSongFile(const QString& path) {
    // Only a regular file is a song: a pipe named .ogg would block its reader until a writer came.
    if (!QFileInfo(path).isFile())
        return Error{ErrorKind::Io, QStringLiteral("找不到文件：%1").arg(path)};
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) {
        head = file.read(kHeadBytes);
        // A FLAC file may carry an ID3v2 tag before its own header.
        if (const qsizetype tag = id3v2Size(head); tag > 0 && file.seek(tag))
            head = file.read(kHeadBytes);
    }
    if (isNonMp3Song(head))
        return widen(AvDecoder::openFile(path));
    return widen(Mp3Decoder::openFile(path));
}

Result<std::unique_ptr<SongDecoder>> openSongBytes(QByteArray bytes) {
    const QByteArrayView all(bytes);
    const qsizetype tag = std::min(id3v2Size(all), all.size());
    if (isNonMp3Song(all.sliced(tag)))
        return widen(AvDecoder::openBytes(std::move(bytes)));
    return widen(Mp3Decoder::openBytes(std::move(bytes)));
}

} // namespace lyalbum::player
