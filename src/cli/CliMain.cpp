// The commands of lyalbum-cli: the album, lyrics, tag and imaging code of 岚影音乐电子相册 from a
// terminal, loaded by the launcher (launcher/Launcher.cpp) once a command is asked for.

#include "CliCommon.h"
#include "TagsCommand.h"

#include "core/album/AlbumExtract.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

#ifdef Q_OS_UNIX
// Ended from outside (kill, Ctrl+C, the terminal closed): the files being extracted go with us,
// then the signal does what it would have done.
void endWithoutTemporaries(int signal) {
    lyalbum::album::removeUnfinishedExtractions();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

} // namespace

#ifdef _WIN32
#define LYALBUM_CLI_EXPORT extern "C" __declspec(dllexport)
#else
#define LYALBUM_CLI_EXPORT extern "C" __attribute__((visibility("default")))
#endif

LYALBUM_CLI_EXPORT int lyalbumCliMain(int argc, char** argv) {
#ifdef Q_OS_UNIX
    lyalbum::cli::onEndingSignals(endWithoutTemporaries);
#endif
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails (EFBIG) and is reported, instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    using namespace lyalbum::cli;
    // Lyrics drawn into a video need fonts, which only a GUI application has; it shows no window.
    const bool video = argc > 1 && std::strcmp(argv[1], "video") == 0;
    if (video)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app = video ? std::make_unique<QGuiApplication>(argc, argv)
                                                        : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return fail(ExitUsage, QStringLiteral("用法错误：缺少命令，用 --help 查看用法"));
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
    if (command == u"tags")
        return runTags(args);
    if (command == u"lrc")
        return runLrc(args);
    if (command == u"video")
        return runVideo(args);
    return fail(ExitUsage, QStringLiteral("用法错误：未知的命令 %1，用 --help 查看用法").arg(command));
}
