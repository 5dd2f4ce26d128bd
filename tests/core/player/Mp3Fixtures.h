#pragma once
// Short mp3 files for the player tests, encoded by lame from tones made here: nothing is
// downloaded. A test that needs one fails (never skips) when lame is missing.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <initializer_list>

namespace lyalbum::test {

// A 16-bit PCM WAV of a sine tone.
inline QByteArray toneWav(double seconds, int sampleRate = 44100, int channels = 2, double hz = 440) {
    const auto frames = static_cast<quint32>(std::lround(seconds * sampleRate));
    const quint32 dataBytes = frames * static_cast<quint32>(channels) * 2;
    QByteArray wav;
    auto put32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "WAV fields are written in host order");
    wav += "RIFF";
    put32(36 + dataBytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(static_cast<quint16>(channels));
    put32(static_cast<quint32>(sampleRate));
    put32(static_cast<quint32>(sampleRate * channels * 2));
    put16(static_cast<quint16>(channels * 2));
    put16(16);
    wav += "data";
    put32(dataBytes);
    for (quint32 i = 0; i < frames; ++i) {
        const auto sample = static_cast<qint16>(8000 * std::sin(2 * M_PI * hz * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            put16(static_cast<quint16>(sample));
    }
    return wav;
}

// VbrNoHeader: no Xing/LAME header, so only a scan of every frame finds the length.
enum class Bitrate { Cbr128, Vbr, VbrNoHeader };

struct Tone {
    double seconds = 1;
    int sampleRate = 44100;
    double hz = 440;
};

// Encodes a tone into path (at the tone's own rate); false (with the reason in *why) when lame
// fails.
inline bool makeToneMp3(const QString& path, const Tone& tone, Bitrate bitrate, QString* why = nullptr) {
    const QString wavPath = path + QStringLiteral(".wav");
    {
        QFile wav(wavPath);
        if (!wav.open(QIODevice::WriteOnly) ||
            wav.write(toneWav(tone.seconds, tone.sampleRate, 2, tone.hz)) < 0) {
            if (why)
                *why = QStringLiteral("cannot write ") + wavPath;
            return false;
        }
    }
    QStringList args{QStringLiteral("--quiet"), QStringLiteral("--noreplaygain")};
    args << (bitrate == Bitrate::Cbr128 ? QStringList{QStringLiteral("-b"), QStringLiteral("128")}
                                        : QStringList{QStringLiteral("-V"), QStringLiteral("4")});
    if (bitrate == Bitrate::VbrNoHeader)
        args << QStringLiteral("-t");
    args << wavPath << path;
    QProcess lame;
    lame.start(QStringLiteral("lame"), args);
    const bool ok =
        lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
    QFile::remove(wavPath);
    if (!ok && why)
        *why = QStringLiteral("lame failed (is it installed? scripts/install-deps.sh): ") +
               lame.errorString() + QString::fromLocal8Bit(lame.readAllStandardError());
    return ok;
}

// Encodes a 440 Hz tone of the given length at 44.1 kHz.
inline bool makeMp3(const QString& path, double seconds, Bitrate bitrate, QString* why = nullptr) {
    return makeToneMp3(path, Tone{seconds}, bitrate, why);
}

// One mp3 whose format changes inside it: the tones one after another, each encoded at its own
// rate without a header and the files joined, as streams cut together are.
inline bool makeJoinedMp3(const QString& path, std::initializer_list<Tone> tones, QString* why = nullptr) {
    QByteArray joined;
    int part = 0;
    for (const Tone& tone : tones) {
        const QString partPath = path + QStringLiteral(".part") + QString::number(part++);
        if (!makeToneMp3(partPath, tone, Bitrate::VbrNoHeader, why))
            return false;
        QFile file(partPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        joined += file.readAll();
        file.close();
        QFile::remove(partPath);
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(joined) == joined.size();
}

// One ID3v1 field: the bytes given, padded with NULs (or cut) to its size.
inline QByteArray tagField(const QByteArray& bytes, int size) {
    QByteArray field = bytes.left(size);
    field.append(QByteArray(size - field.size(), '\0'));
    return field;
}

struct RawTag {
    QByteArray title, artist, album, year, comment;
    unsigned char genre = 255;
};

inline QByteArray id3v1Block(const RawTag& tag) {
    return "TAG" + tagField(tag.title, 30) + tagField(tag.artist, 30) + tagField(tag.album, 30) +
           tagField(tag.year, 4) + tagField(tag.comment, 30) + QByteArray(1, static_cast<char>(tag.genre));
}

inline bool appendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

} // namespace lyalbum::test
