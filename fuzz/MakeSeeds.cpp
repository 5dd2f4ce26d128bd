// Writes the album fuzzer's seed corpus: small plain and password albums made by today's writer,
// with a tiny cover so that mutations land on the parts the reader checks. The password albums
// use kFuzzPassword and the cheapest key derivation, which the fuzzer knows.
//   fuzz_make_seeds <folder>

#include "core/album/AlbumWriter.h"

#include "FuzzSeeds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace lyalbum::album;

namespace {

struct Seed {
    const char* fileName;
    bool password;
    QList<std::pair<QString, QByteArray>> members; // name, bytes
};

bool make(const QString& folder, const Seed& seed, const QTemporaryDir& sources) {
    AssembleRequest request;
    request.targetPath = QDir(folder).filePath(QString::fromLatin1(seed.fileName));
    request.cover = QByteArray::fromHex("ffd8ffe000104a46494600ffd9");
    int n = 0;
    for (const auto& [name, bytes] : seed.members) {
        const QString source =
            sources.filePath(QStringLiteral("%1-%2").arg(QString::fromLatin1(seed.fileName)).arg(++n));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        request.members.append({source, name, n % 2 ? QStringLiteral("说明%1").arg(n) : QString()});
    }
    const SecureBytes password = SecureBytes::fromText(QString::fromLatin1(kFuzzPassword));
    if (seed.password) {
        request.password = &password;
        request.kdfLimits = kFastestKdfLimits;
    }
    const auto made = assembleAlbum(request);
    if (!made.ok())
        std::fprintf(stderr, "%s: %s\n", seed.fileName, qPrintable(made.error().message));
    return made.ok();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_make_seeds <folder>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir sources;
    if (!QDir().mkpath(folder) || !sources.isValid())
        return 1;
    const QByteArray text = "[00:01.00]夜曲\r\n";
    const Seed seeds[] = {
        {"seed-plain.alb",
         false,
         {{QStringLiteral("海边.jpg"), QByteArray(40, 'j')},
          {QStringLiteral("夜曲.mp3"), text},
          {QStringLiteral("空.txt"), {}}}},
        {"seed-password.alb",
         true,
         {{QStringLiteral("海边.jpg"), QByteArray(40, 'j')}, {QStringLiteral("夜曲.lrc"), text}}},
        {"seed-password-empty.alb", true, {{QStringLiteral("空.doc"), {}}}},
    };
    for (const Seed& seed : seeds) {
        if (!make(folder, seed, sources))
            return 1;
    }
    return 0;
}
