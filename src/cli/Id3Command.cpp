// lyalbum-cli id3 FILE...: the ID3v1 fields of each file, one line per file, tab-separated.

#include "CliCommon.h"
#include "core/player/Id3v1.h"

#include <QFile>
#include <QFileInfo>

namespace lyalbum::cli {

int runId3(const QStringList& args) {
    if (args.isEmpty())
        return fail(ExitUsage, QStringLiteral("用法错误：缺少文件。用法：lyalbum-cli id3 文件..."));
    int status = ExitOk;
    for (const QString& path : args) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            fail(ExitDamaged, QStringLiteral("无法读取文件：%1").arg(path));
            status = ExitDamaged;
            continue;
        }
        file.close();
        const player::Id3v1Tag tag = player::readId3v1(path);
        // A tab or line break inside a field would shift the columns of every later field.
        QStringList fields{tag.title, tag.artist, tag.album, tag.year, tag.comment, tag.genre};
        for (QString& field : fields)
            field.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        printLine(fields.join(u'\t'));
    }
    return status;
}

} // namespace lyalbum::cli
