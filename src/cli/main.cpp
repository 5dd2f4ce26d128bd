// lyalbum-cli: the album, lyrics, tag and imaging code of 岚影音乐电子相册 from a terminal.

#include "CliCommon.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char kUsage[] = "usage:\n"
                      "  lyalbum-cli make -o OUT.alb [--max-size N] [--note NAME=TEXT]... FILE...\n"
                      "  lyalbum-cli list ALBUM\n"
                      "  lyalbum-cli extract ALBUM DIR [ORDINAL...]\n"
                      "  lyalbum-cli edit ALBUM ORDINAL [--name N] [--note T]\n"
                      "  lyalbum-cli verify ALBUM\n"
                      "  lyalbum-cli resize --max N -o DIR FILE...\n"
                      "  lyalbum-cli id3 FILE...\n";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    using namespace lyalbum::cli;
    if (args.isEmpty())
        return fail(ExitUsage, QStringLiteral("用法错误：缺少命令，用 --help 查看用法"));
    if (args.first() == u"--help" || args.first() == u"-h") {
        std::fputs(kUsage, stdout);
        return ExitOk;
    }
    const QString command = args.takeFirst();
    if (command == u"make")
        return runMake(args);
    if (command == u"list")
        return runList(args);
    if (command == u"extract")
        return runExtract(args);
    if (command == u"edit")
        return runEdit(args);
    if (command == u"verify")
        return runVerify(args);
    if (command == u"resize")
        return runResize(args);
    if (command == u"id3")
        return runId3(args);
    return fail(ExitUsage, QStringLiteral("用法错误：未知的命令 %1，用 --help 查看用法").arg(command));
}
