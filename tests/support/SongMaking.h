#pragma once
// Tiny songs of every format for the tag, lyrics and cover tests: tones encoded here (lame for mp3,
// ffmpeg for the others), and ID3v2 tags built byte by byte where a test needs bytes no tagger
// writes any more (GBK in "Latin-1" frames). Tags of other kinds are written through TagLib.

#include "core/player/Mp3Fixtures.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lyalbum::test {

// A song of path's kind (.mp3 .flac .ogg .opus .m4a .wav) holding a short tone; empty, or why not.
inline QString makeSong(const QString& path, double seconds = 0.3) {
    if (path.endsWith(u".mp3")) {
        QString why;
        return makeToneMp3(path, Tone{seconds, 44100, 440}, Bitrate::Cbr128, &why) ? QString() : why;
    }
    const QString wavPath = path.endsWith(u".wav") ? path : path + QStringLiteral(".tone.wav");
    {
        QFile wav(wavPath);
        if (!wav.open(QIODevice::WriteOnly) || wav.write(toneWav(seconds, 48000)) < 0)
            return QStringLiteral("cannot write ") + wavPath;
    }
    if (wavPath == path)
        return {};
    QString codec;
    if (path.endsWith(u".flac"))
        codec = QStringLiteral("flac");
    else if (path.endsWith(u".ogg") || path.endsWith(u".oga"))
        codec = QStringLiteral("libvorbis");
    else if (path.endsWith(u".opus"))
        codec = QStringLiteral("libopus");
    else if (path.endsWith(u".m4a"))
        codec = QStringLiteral("aac");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-i"), wavPath, QStringLiteral("-c:a"), codec, path});
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    QFile::remove(wavPath);
    return ok ? QString()
              : QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(ffmpeg.readAllStandardError());
}

inline QByteArray bigEndian32(quint32 v, bool syncsafe) {
    if (syncsafe)
        v = (v & 0x7F) | ((v & 0x3F80) << 1) | ((v & 0x1FC000) << 2) | ((v & 0xFE00000) << 3);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// One frame of an ID3v2 tag of version 2, 3 or 4: its id and its payload as stored.
inline QByteArray id3v2Frame(int version, const QByteArray& id, const QByteArray& payload) {
    if (version == 2) {
        const auto n = static_cast<quint32>(payload.size());
        return id + QByteArray(1, char(n >> 16)) + QByteArray(1, char(n >> 8)) + QByteArray(1, char(n)) +
               payload;
    }
    return id + bigEndian32(static_cast<quint32>(payload.size()), version == 4) + QByteArray(2, '\0') +
           payload;
}

// A text frame's payload: its encoding byte (0 Latin-1, 1 UTF-16 with BOM, 3 UTF-8), then the bytes.
inline QByteArray textPayload(char encoding, const QByteArray& bytes) {
    return QByteArray(1, encoding) + bytes;
}

inline QByteArray utf16WithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

inline QByteArray id3v2Tag(int version, const QByteArray& frames) {
    return "ID3" + QByteArray(1, char(version)) + QByteArray(2, '\0') +
           bigEndian32(static_cast<quint32>(frames.size()), true) + frames;
}

inline bool prependToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray rest = file.readAll();
    file.close();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes + rest) == bytes.size() + rest.size();
}

// A picture of one colour, as a cover is stored: JPEG or PNG bytes.
inline QByteArray coverBytes(QSize size, QColor colour, const char* format = "JPEG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace lyalbum::test
