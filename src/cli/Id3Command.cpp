// lyalbum-cli id3 FILE...: the ID3v1 fields of each file, one line per file, tab-separated.

#include "CliCommon.h"
#include "core/player/Id3v1.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace lyalbum::cli {

int runId3(const QStringList& args) {
    QCommandLineParser parser;
    if (const std::optional<int> ended = readArguments(
            parser, args,
            "用法 (usage): lyalbum-cli id3 文件...\n"
            "  每个文件一行：标题<TAB>歌手<TAB>专辑<TAB>年份<TAB>备注<TAB>流派（控制字符转义）\n"
            "  one line per file: title<TAB>artist<TAB>album<TAB>year<TAB>comment<TAB>genre\n"))
        return *ended;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return fail(ExitUsage, QStringLiteral("用法错误：缺少文件。用法：lyalbum-cli id3 文件..."));
    int status = ExitOk;
    for (const QString& path : files) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            fail(ExitDamaged, QStringLiteral("无法读取文件：%1").arg(path));
            status = ExitDamaged;
            continue;
        }
        file.close();
        const player::Id3v1Tag tag = player::readId3v1(path);
        // Each field escaped on its own: a tab inside a field would otherwise shift the columns.
        QStringList fields;
        for (const QString& field : {tag.title, tag.artist, tag.album, tag.year, tag.comment, tag.genre})
            fields << escaped(field);
        printLine(fields.join(u'\t'));
    }
    return status;
}

} // namespace lyalbum::cli
