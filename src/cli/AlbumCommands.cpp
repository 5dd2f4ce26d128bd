// The album commands of lyalbum-cli: make, list, extract, edit, verify.

#include "CliCommon.h"

#include "core/album/AlbumEdit.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/imaging/ImageScaler.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace lyalbum::cli {
namespace {

int usage(const QString& what) {
    return fail(ExitUsage, QStringLiteral("用法错误：") + what);
}

// Takes the value after an option; nothing when the option ends the argument list.
std::optional<QString> takeValue(const QStringList& args, qsizetype& i) {
    if (i + 1 >= args.size())
        return std::nullopt;
    return args[++i];
}

std::optional<int> positiveNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

int runMake(const QStringList& args) {
    QString out;
    int maxSize = 0;
    QHash<QString, QString> notes;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"-o") {
            const auto value = takeValue(args, i);
            if (!value)
                return usage(QStringLiteral("-o 后面要有相册文件名"));
            out = *value;
        } else if (arg == u"--max-size") {
            const auto value = takeValue(args, i);
            const auto number = value ? positiveNumber(*value) : std::nullopt;
            if (!number || *number < 5)
                return usage(QStringLiteral("--max-size 后面要有大于5的像素数"));
            maxSize = *number;
        } else if (arg == u"--note") {
            const auto value = takeValue(args, i);
            const qsizetype eq = value ? value->indexOf(u'=') : -1;
            if (eq <= 0)
                return usage(QStringLiteral("--note 的格式是 文件名=文字说明"));
            notes.insert(value->left(eq), value->mid(eq + 1));
        } else if (arg.startsWith(u"--")) {
            return usage(QStringLiteral("未知的选项：") + arg);
        } else {
            files.append(arg);
        }
    }
    if (out.isEmpty() || files.isEmpty())
        return usage(QStringLiteral("make -o OUT.alb FILE..."));

    QTemporaryDir scaled; // photos scaled down before packing live here until the album is made
    album::AssembleRequest request;
    request.targetPath = out;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]);
        album::MemberSource member{files[i], info.fileName(), notes.value(info.fileName())};
        if (maxSize > 0 && album::memberKindOf(member.name) == album::MemberKind::Photo && info.isFile()) {
            const QString target = scaled.filePath(QStringLiteral("%1.jpg").arg(i));
            const auto result = imaging::scaleAndSave(files[i], maxSize, target, target);
            if (result.saved)
                member.sourcePath = result.writtenPath;
        }
        request.members.append(member);
    }
    const auto made = album::assembleAlbum(request);
    if (!made)
        return fail(made.error());
    printLine(QStringLiteral("%1\t%2\t%3").arg(out).arg(made->memberCount).arg(made->albumSize));
    return ExitOk;
}

int runList(const QStringList& args) {
    if (args.size() != 1)
        return usage(QStringLiteral("list ALBUM"));
    const auto index = album::readAlbumIndex(args[0]);
    if (!index)
        return fail(index.error());
    QString text;
    for (qsizetype m = 0; m < index->members.size(); ++m) {
        const album::Member& member = index->members[m];
        text +=
            QStringLiteral("%1\t%2\t%3\t%4\n").arg(m + 1).arg(member.length).arg(member.name, member.note);
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    return ExitOk;
}

int runExtract(const QStringList& args) {
    if (args.size() < 2)
        return usage(QStringLiteral("extract ALBUM DIR [ORDINAL...]"));
    const QString& albumPath = args[0];
    const QString& dir = args[1];
    if (args.size() == 2) {
        const auto report = album::extractAll(albumPath, dir);
        if (!report)
            return fail(report.error());
        for (const QString& path : report->writtenPaths)
            printLine(path);
        for (const QString& name : report->failedNames)
            fail(ExitIoFailure, QStringLiteral("无法写出：") + name);
        return report->failedNames.isEmpty() ? ExitOk : ExitIoFailure;
    }
    QList<int> ordinals;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const auto ordinal = positiveNumber(args[i]);
        if (!ordinal)
            return usage(QStringLiteral("序号必须是正整数：") + args[i]);
        ordinals.append(*ordinal);
    }
    const auto index = album::readAlbumIndex(albumPath);
    if (!index)
        return fail(index.error());
    if (!QDir().mkpath(dir))
        return fail(ExitIoFailure, QStringLiteral("无法建立文件夹：") + dir);
    for (int ordinal : ordinals) {
        const auto written = album::extractMember(albumPath, index.value(), ordinal, dir);
        if (!written)
            return fail(written.error());
        printLine(written.value());
    }
    return ExitOk;
}

int runEdit(const QStringList& args) {
    if (args.size() < 2)
        return usage(QStringLiteral("edit ALBUM ORDINAL [--name N] [--note T]"));
    const auto ordinal = positiveNumber(args[1]);
    if (!ordinal)
        return usage(QStringLiteral("序号必须是正整数：") + args[1]);
    std::optional<QString> name;
    std::optional<QString> note;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto& slot = arg == u"--name" ? name : note;
        if (arg != u"--name" && arg != u"--note")
            return usage(QStringLiteral("未知的选项：") + arg);
        slot = takeValue(args, i);
        if (!slot)
            return usage(arg + QStringLiteral(" 后面要有内容"));
    }
    const auto index = album::readAlbumIndex(args[0]);
    if (!index)
        return fail(index.error());
    if (*ordinal > index->members.size())
        return usage(QStringLiteral("相册中没有第%1个文件").arg(*ordinal));
    const album::Member& current = index->members[*ordinal - 1];
    if (name && name->trimmed().isEmpty())
        return usage(QStringLiteral("给照片取个名吧～～"));
    const auto edited = album::rewriteListRecord(
        args[0], {*ordinal, name.value_or(current.name), note.value_or(current.note), {}});
    if (!edited)
        return fail(edited.error());
    printLine(QStringLiteral("相册已经更新：") + args[0]);
    return ExitOk;
}

int runVerify(const QStringList& args) {
    if (args.size() != 1)
        return usage(QStringLiteral("verify ALBUM"));
    const auto index = album::readAlbumIndex(args[0]);
    if (!index)
        return fail(index.error());
    printLine(QStringLiteral("ok\t%1\t%2").arg(index->members.size()).arg(index->fileSize));
    return ExitOk;
}

} // namespace lyalbum::cli
