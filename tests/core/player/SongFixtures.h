#pragma once
// Short songs of the formats other than mp3, encoded by ffmpeg from tones made here: nothing is
// downloaded. A test that needs one fails (never skips) when ffmpeg is missing.

#include "Mp3Fixtures.h"

namespace lyalbum::test {

struct SongFormat {
    const char* suffix;
    QStringList codec; // ffmpeg's output options; empty: the tone's own WAV
    int rate;
    bool lossless;
};

// One of each format the player reads besides mp3.
inline const std::vector<SongFormat>& songFormats() {
    static const std::vector<SongFormat> formats{
        {"flac", {"-c:a", "flac"}, 44100, true},
        {"ogg", {"-c:a", "libvorbis", "-q:a", "3"}, 44100, false},
        {"oga", {"-c:a", "flac"}, 48000, true},
        {"opus", {"-c:a", "libopus", "-b:a", "64k"}, 48000, false},
        {"m4a", {"-c:a", "aac", "-b:a", "128k"}, 44100, false},
        {"wav", {}, 22050, true},
    };
    return formats;
}

// Encodes a tone of the given length in the format into path; false (with the reason in *why)
// when ffmpeg fails.
inline bool makeSong(const QString& path, const SongFormat& format, double seconds, QString* why = nullptr,
                     double hz = 440) {
    const QByteArray wav = toneWav(seconds, format.rate, 2, hz);
    if (format.codec.isEmpty()) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(wav) == wav.size();
    }
    const QString wavPath = path + QStringLiteral(".tone.wav");
    {
        QFile out(wavPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size()) {
            if (why)
                *why = QStringLiteral("cannot write ") + wavPath;
            return false;
        }
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-y", "-loglevel", "error", "-i", wavPath}
                     << format.codec << QStringLiteral("-f")
                     << (QString::fromLatin1(format.suffix) == u"oga"   ? QStringLiteral("ogg")
                         : QString::fromLatin1(format.suffix) == u"m4a" ? QStringLiteral("ipod")
                                                                        : QString::fromLatin1(format.suffix))
                     << path);
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    QFile::remove(wavPath);
    if (!ok && why)
        *why = QStringLiteral("ffmpeg failed (is it installed? scripts/install-deps.sh): ") +
               ffmpeg.errorString() + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return ok;
}

} // namespace lyalbum::test
