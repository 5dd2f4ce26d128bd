// lyalbum-cli: answers --help and --version at once and hands every command to the commands
// module beside the plugins (lyalbum_cli, ../CliMain.cpp), which holds the album code and Qt: a
// script asking for the version waits for none of that.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// The complete help text, printed by the launcher itself without loading the commands module.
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

// What the module's main has to be.
using CliMain = int (*)(int argc, char** argv);
// Status 4 is the file-system failure in the usage text; it is used when the module cannot be
// loaded.
constexpr int kExitFileSystem = 4;

// An empty path means the folder could not be found, and moduleCandidates then offers no
// candidates.
std::filesystem::path executableFolder() {
#ifdef _WIN32
    // 32768 wide characters cover the longest path Windows allows. The string is cut to the length
    // GetModuleFileNameW returns, which is 0 on failure, leaving an empty path.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return std::filesystem::path(path).parent_path();
#else
    // The real file when started through a link.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::path() : path.parent_path();
#endif
}

std::vector<std::filesystem::path> moduleCandidates() {
#ifdef _WIN32
    const char* name = "lyalbum_cli.dll";
#else
    const char* name = "lyalbum_cli.so";
#endif
    const std::filesystem::path folder = executableFolder();
    if (folder.empty())
        return {};
    // The location relative to the launcher's own folder is always tried first.
    std::vector<std::filesystem::path> candidates{
        (folder / LYALBUM_CLI_MODULE_RELATIVE / name).lexically_normal()};
    // Only a launcher that lies in the build tree looks there: an installed one never picks up a
    // build's module.
    std::error_code error;
    // An error, such as a build folder that no longer exists, counts as not equivalent, and only
    // the relative candidate remains.
    if (std::filesystem::equivalent(folder, LYALBUM_CLI_BUILD_FOLDER, error))
        candidates.push_back(std::filesystem::path(LYALBUM_CLI_BUILD_MODULE_DIR) / name);
    return candidates;
}

CliMain loadCommands(std::string& why) {
    // Candidates that are not regular files are passed over. The first one that is a regular file
    // decides the outcome, even when loading it fails.
    for (const std::filesystem::path& path : moduleCandidates()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
#ifdef _WIN32
        HMODULE module = LoadLibraryW(path.wstring().c_str());
        if (!module) {
            why = path.string() + ": " + std::to_string(GetLastError());
            return nullptr;
        }
        if (auto entry = reinterpret_cast<CliMain>(GetProcAddress(module, "lyalbumCliMain")))
            return entry;
#else
        // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a command.
        // RTLD_LOCAL keeps the module's symbols out of later symbol lookups.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            why = dlerror();
            return nullptr;
        }
        if (auto entry = reinterpret_cast<CliMain>(dlsym(module, "lyalbumCliMain")))
            return entry;
#endif
        // The library loaded but has no entry point. It stays loaded, and no further candidate is
        // tried.
        why = path.string() + ": no lyalbumCliMain";
        return nullptr;
    }
    // Reached only when no candidate exists as a regular file.
    why = "lyalbum_cli not found";
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // Only the first argument is checked, so `make --help` is passed on to the module.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("lyalbum-cli " LYALBUM_VERSION "\n", stdout);
        return 0;
    }
    std::string why;
    const CliMain commands = loadCommands(why);
    if (!commands) {
        // `why` comes from loadCommands: a path with an error code, the loader's own message, or
        // the not-found text.
        std::fprintf(stderr, "lyalbum-cli 安装不完整，找不到它的命令模块，请重新安装 (%s)\n", why.c_str());
        return kExitFileSystem;
    }
    // argc and argv are passed on untouched, and the module's exit status becomes the launcher's.
    return commands(argc, argv);
}
