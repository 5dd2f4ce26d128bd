// lyalbum-cli: the album, lyrics, tag and imaging code of 岚影音乐电子相册 from a terminal.

#include "CliCommon.h"
#include "TagsCommand.h"

#include "core/album/AlbumExtract.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The complete help text, printed before any Qt object exists.
const char kUsage[] =
    "用法 (usage):\n"
    "  lyalbum-cli make -o 相册.alb [--password-stdin] [--max-size N] [--note 文件名=文字说明]... 文件...\n"
    "      把文件装入新相册；--max-size：照片长边缩小到 N 像素以内（N 至少为 5）\n"
    "      pack files into a new album; --max-size scales photos to at most N pixels\n"
    "  lyalbum-cli list [--password-stdin] 相册.alb\n"
    "      每个文件一行：序号<TAB>大小<TAB>文件名<TAB>文字说明\n"
    "      one line per member: ordinal<TAB>size<TAB>name<TAB>note\n"
    "  lyalbum-cli extract [--password-stdin] 相册.alb 文件夹 [序号...]\n"
    "      取出全部文件到 文件夹/相册文件名/（和窗口中“抽出所有”一样），或把指定序号的文件取到 文件夹/\n"
    "      every member into DIR/ALBUM-FILE-NAME/ (as the window does), or the ordinals given into DIR/\n"
    "  lyalbum-cli edit [--password-stdin] 相册.alb 序号 [--name 文件名] [--note 说明]\n"
    "                   [--new-password-stdin | --remove-password]\n"
    "      修改文件名、说明或密码 / change a name, a note or the password\n"
    "  lyalbum-cli verify [--password-stdin] 相册.alb\n"
    "      检查结构；有密码时验证每个文件 / check the structure; with the password every member\n"
    "  lyalbum-cli resize --max N -o 文件夹 文件...\n"
    "      照片缩小后存为 JPEG 副本 / scaled JPEG copies\n"
    "  lyalbum-cli lrc 歌词文件 [--at 毫秒]\n"
    "      每个时间标签一行：毫秒<TAB>歌词；--at：只输出该位置的行号；不是文本的文件不读\n"
    "      one line per time tag: milliseconds<TAB>text; --at: the line index for that position\n"
    "  lyalbum-cli id3 文件...\n"
    "      每个文件一行：标题<TAB>歌手<TAB>专辑<TAB>年份<TAB>备注<TAB>流派\n"
    "      one line per file: title<TAB>artist<TAB>album<TAB>year<TAB>comment<TAB>genre\n"
    "  lyalbum-cli tags 文件...\n"
    "      每首歌一行：标题、歌手、专辑、年份、音轨、流派、毫秒（播放器的长度）、歌词(timed|plain|-)、\n"
    "      封面(宽x高|-)\n"
    "      one line per song: title, artist, album, year, track, genre, milliseconds (as the player\n"
    "      counts them), lyrics, cover\n"
    "  lyalbum-cli video -o 视频.mp4 [--size 1920x1080|1280x720] [--lyrics drawn|track|none]\n"
    "                    [--pan-zoom] [--seconds-per-photo N] [--password-stdin] 相册.alb | 文件...\n"
    "      照片配上歌曲和歌词，做成手机能播放的 MP4 / photos to the songs, with lyrics, as an MP4\n"
    "  lyalbum-cli 命令 --help      每个命令的说明 / help on one command\n"
    "  lyalbum-cli --version        版本 / the version\n"
    "\n"
    "选项可以写在任何位置；-- 之后的参数都不是选项（如以“-”开头的文件名）。\n"
    "Options may stand anywhere; every argument after -- is taken as it is (a file named -x.jpg).\n"
    "密码从标准输入读取，每行一个，不从命令行读取：--password-stdin 读现在的密码，\n"
    "--new-password-stdin 读新密码（两者都有时第一行是现在的密码），--remove-password 去掉密码。\n"
    "Passwords are read from standard input, one per line (current first, then new).\n"
    "输出中文件名、说明等里的控制字符写成转义（如 \\x1b、\\r、\\u202e，反斜杠写成 \\\\）。\n"
    "Control characters in names, notes and paths are printed escaped (\\x1b, \\r, \\u202e, \\\\).\n"
    "退出码 (exit status)：0 成功 ok，1 用法错误 usage，2 文件损坏或不认识 damaged，3 密码错误 wrong "
    "password，\n"
    "4 读写失败 file system (磁盘已满、文件太大、没有权限、只读…)\n";

#ifdef Q_OS_UNIX
// Ended from outside (kill, Ctrl+C, the terminal closed): the files being extracted go with us,
// then the signal does what it would have done.
void endWithoutTemporaries(int signal) {
    // Runs inside the signal handler. It removes unfinished extractions first, then ends through
    // the signal's default action, so the parent sees a process killed by that signal.
    lyalbum::album::removeUnfinishedExtractions();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void removeTemporariesWhenEnded() {
    // Termination, interrupt and hangup are the only signals handled; all others keep their
    // current behaviour.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        std::signal(signal, endWithoutTemporaries);
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_UNIX
    // Installed before anything else, so no extraction can start while the handlers are missing.
    removeTemporariesWhenEnded();
#endif
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails (EFBIG) and is reported, instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    using namespace lyalbum::cli;
    // Answered before Qt is set up: a script asking for the version waits for nothing else.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return ExitOk;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("lyalbum-cli " LYALBUM_VERSION "\n", stdout);
        return ExitOk;
    }
    // Lyrics drawn into a video need fonts, which only a GUI application has; it shows no window.
    const bool video = argc > 1 && std::strcmp(argv[1], "video") == 0;
    // Set before the application object is built, because the platform plugin is chosen when
    // QGuiApplication is constructed.
    if (video)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Either type is owned through the QCoreApplication base, so only the video command pays for
    // the GUI setup.
    const std::unique_ptr<QCoreApplication> app = video ? std::make_unique<QGuiApplication>(argc, argv)
                                                        : std::make_unique<QCoreApplication>(argc, argv);
    // Qt's decoded argument list. The program name is dropped, and the command word is then taken
    // from the front.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return fail(ExitUsage, QStringLiteral("用法错误：缺少命令，用 --help 查看用法"));
    const QString command = args.takeFirst();
    // Command names match exactly, including letter case. Each handler receives only the arguments
    // after the command word.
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
    // Any other first word is reported as an unknown command with the usage status. That includes
    // an option placed before the command, other than --help, -h and --version.
    return fail(ExitUsage, QStringLiteral("用法错误：未知的命令 %1，用 --help 查看用法").arg(command));
}
