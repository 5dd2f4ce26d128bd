// lyalbum-cli video: photos and songs (files, or an album read in memory) as one MP4.

#include "CliCommon.h"

#include "core/names/PhotoNames.h"
#include "core/names/SongNames.h"
#include "core/shell/Folders.h"
#include "core/shell/SettingNumber.h"
#include "core/shell/SettingsFile.h"
#include "core/video/VideoExport.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lyalbum::cli {
namespace {

// Printed for `video --help` through readArguments. The Chinese half and the English half describe
// the same options, so an option change belongs in both halves and in the top-level usage text.
const char kVideoHelp[] =
    "lyalbum-cli video -o 视频.mp4 [--size 1920x1080|1280x720] [--lyrics drawn|track|none]\n"
    "                  [--pan-zoom] [--seconds-per-photo N] [--password-stdin] 相册.alb | 文件...\n"
    "  把照片按顺序配上歌曲做成 MP4（H.264 + AAC，手机都能播放）；歌词做成字幕轨，\n"
    "  默认（drawn）同时画在画面下方，track 只做字幕轨，none 不要歌词。\n"
    "  照片平分歌曲的总长度（每张至少 2 秒）；照片太多或没有歌曲时每张 N 秒（默认 3），歌曲从头重复。\n"
    "  --pan-zoom：照片缓缓推拉。相册的照片和歌曲只在内存中读取，不写到磁盘上。\n"
    "  已有的同名视频文件会被新文件替换（和 make 一样）。\n"
    "  Photos to the songs as an MP4 (H.264 + AAC); lyrics as a subtitle track, and drawn at the\n"
    "  bottom unless --lyrics track or none. An existing output file is replaced, as make does.\n";

// Every option or input mistake ends here: the message gets the usage-error prefix and the process
// exits with ExitUsage, which the usage text lists as status 1.
int usage(const QString& what) {
    return fail(ExitUsage, QStringLiteral("用法错误：") + what);
}

// Colours and size of the desktop lyrics as the window keeps them (read only).
video::LyricsLook desktopLyricsLook(const shell::Folders& folders) {
    // Starts from the default LyricsLook and overrides only the values that the settings file
    // holds and that parse. With no settings file the defaults come back unchanged, and nothing is
    // ever written.
    video::LyricsLook look;
    if (!QFileInfo(folders.settingsFilePath()).isFile())
        return look;
    const shell::SettingsFile settings(folders.settingsFilePath());
    // A stored colour packs red in the low byte, green in the next byte and blue in the third, and
    // higher bits are dropped. So 255 gives pure red and 65280 gives pure green.
    const auto colour = [](qint64 value) {
        return QColor(static_cast<int>(value & 255), static_cast<int>((value >> 8) & 255),
                      static_cast<int>((value >> 16) & 255));
    };
    if (const auto stored = shell::colourNumber(settings.read(u"歌词窗口", u"Color1")))
        look.upper = colour(*stored);
    if (const auto stored = shell::colourNumber(settings.read(u"歌词窗口", u"Color2")))
        look.lower = colour(*stored);
    // The size list: 1号 is 30 points … 20号 11 points.
    if (const auto index = shell::numberWithin(settings.read(u"歌词窗口", u"fontSize"), 0, 19))
        look.pointSize = 30 - static_cast<int>(*index);
    return look;
}

// Ended from outside (Ctrl+C, kill): the export stops and removes its file, then the signal does
// what it would have done.
std::atomic<int> g_endingSignal{0};

// The handler only stores the signal number in the atomic. The watcher thread in runVideo polls
// it, and 0 means no signal has arrived.
void noteEndingSignal(int signal) {
    g_endingSignal.store(signal);
}

class EndingSignals {
public:
    // Constructing one routes the ending signals to noteEndingSignal through onEndingSignals. It
    // must exist before the export starts, so that Ctrl+C stops the export instead of killing it
    // midway.
    EndingSignals() { onEndingSignals(noteEndingSignal); }
    // Passes the signal on to its usual end once the export has cleaned up.
    static void endAsAsked() {
        // When no signal was noted this does nothing, and the caller reports the stop itself.
        // Otherwise the default action is restored and the same signal is raised again, so the
        // exit status shows the signal.
        if (const int signal = g_endingSignal.load()) {
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    }
};

// Progress is drawn only when stderr is a Unix terminal. On other platforms, or when stderr is
// piped, nothing is drawn.
bool stderrIsTerminal() {
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

void showProgress(const video::VideoProgress& p) {
    QString line;
    // A non-positive frame total marks the phase before frames are counted, while songs are still
    // being read, so only the song name is shown.
    if (p.totalFrames <= 0) {
        line = QStringLiteral("读取歌曲：%1").arg(escaped(p.song));
    } else {
        // The percentage is an integer, right-aligned in three places: 150 of 600 frames shows "
        // 25%".
        line = QStringLiteral("%1%  照片 %2/%3 %4")
                   .arg(p.doneFrames * 100 / p.totalFrames, 3)
                   .arg(p.photoNumber)
                   .arg(p.photoCount)
                   .arg(escaped(p.photo));
        if (!p.song.isEmpty())
            line += QStringLiteral("  歌曲 ") + escaped(p.song);
    }
    // Kept to one terminal line: the rest of a long name is cut.
    const QByteArray bytes = ("\r\x1b[K" + line.left(100)).toUtf8();
    // The carriage return and erase-to-end sequence redraw the same line, so a shorter line leaves
    // no tail of the previous one.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int runVideo(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption outOption(QStringLiteral("o"), {}, QStringLiteral("video"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), {}, QStringLiteral("WxH"));
    const QCommandLineOption lyricsOption(QStringLiteral("lyrics"), {}, QStringLiteral("how"));
    const QCommandLineOption panZoomOption(QStringLiteral("pan-zoom"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds-per-photo"), {}, QStringLiteral("N"));
    const QCommandLineOption passwordOption(QStringLiteral("password-stdin"));
    parser.addOptions({outOption, sizeOption, lyricsOption, panZoomOption, secondsOption, passwordOption});
    // When readArguments gives a value, the command has already ended (for example after printing
    // help), and that value is returned as the exit status.
    if (const std::optional<int> ended = readArguments(parser, arguments, kVideoHelp))
        return *ended;

    const QString out = parser.value(outOption);
    const QStringList inputs = parser.positionalArguments();
    // Both the -o path and at least one input are required; the message does not say which of the
    // two is missing.
    if (out.isEmpty() || inputs.isEmpty())
        return usage(QStringLiteral("video -o OUT.mp4 ALBUM | FILE..."));
    video::VideoSettings settings;
    // Only the two listed sizes are accepted. Without --size the frame size stays at the
    // VideoSettings default.
    if (parser.isSet(sizeOption)) {
        const QString size = parser.value(sizeOption);
        if (size == u"1920x1080")
            settings.frameSize = QSize(1920, 1080);
        else if (size == u"1280x720")
            settings.frameSize = QSize(1280, 720);
        else
            return usage(QStringLiteral("--size 只能是 1920x1080 或 1280x720"));
    }
    if (parser.isSet(lyricsOption)) {
        const QString how = parser.value(lyricsOption);
        if (how == u"drawn")
            settings.lyrics = video::LyricsChoice::Drawn;
        else if (how == u"track")
            settings.lyrics = video::LyricsChoice::TrackOnly;
        else if (how == u"none")
            settings.lyrics = video::LyricsChoice::None;
        else
            return usage(QStringLiteral("--lyrics 只能是 drawn、track 或 none"));
    }
    settings.panZoom = parser.isSet(panZoomOption);
    if (parser.isSet(secondsOption)) {
        bool number = false;
        const int seconds = parser.value(secondsOption).toInt(&number);
        // The value must be a whole number from 2 to 3600. For example "1", "2.5" and "abc" are
        // usage errors, while "2" is accepted.
        if (!number || seconds < 2 || seconds > 3600)
            return usage(QStringLiteral("--seconds-per-photo 后面要有 2 到 3600 之间的秒数"));
        settings.secondsPerPhoto = seconds;
    }
    const shell::Folders folders = shell::Folders::standard();
    // Lyrics drawn into the video use the colours and size that the desktop lyrics window uses.
    settings.look = desktopLyricsLook(folders);
    // The player's lyrics library, when the program has made it; the CLI makes no folder.
    if (QFileInfo(folders.lyricsLibrary()).isDir())
        settings.lyricsLibrary = folders.lyricsLibrary();

    std::vector<video::VideoItem> items;
    // Exactly one input ending in .alb, in any letter case, is read as an album. Two or more
    // inputs always go through the file branch.
    const bool oneAlbum = inputs.size() == 1 && inputs[0].endsWith(u".alb", Qt::CaseInsensitive);
    if (oneAlbum) {
        // The password is read from stdin only when --password-stdin is given. If reading fails,
        // the command ends with that error's status.
        auto password = PasswordInput().nextIf(parser.isSet(passwordOption));
        if (!password)
            return fail(password.error());
        const auto opened = openWithPassword(inputs[0], std::move(password).value());
        if (!opened)
            return fail(opened.error());
        // One copy of the key is shared by every item from the album. It is null when the opened
        // key is not valid, and the items then carry no key.
        auto key =
            opened->key.isValid() ? std::make_shared<const album::AlbumKey>(opened->key.clone()) : nullptr;
        const album::MemberTable& members = opened->index.members;
        // Members that are neither photos nor songs are skipped silently. The ordinal is m + 1 and
        // still counts skipped members: if member 0 is skipped, a photo at m = 1 gets ordinal 2.
        for (int m = 0; m < members.size(); ++m) {
            const QString name = members[m].name;
            const bool photo = names::isPhotoName(name);
            if (!photo && !names::isSongName(name))
                continue;
            video::VideoItem item;
            item.kind = photo ? video::VideoItem::Kind::Photo : video::VideoItem::Kind::Song;
            item.name = name;
            item.albumPath = inputs[0];
            item.ordinal = m + 1;
            item.key = key;
            items.push_back(std::move(item));
        }
    } else {
        // Outside the album branch there is nothing for a password to open, so the flag is
        // refused.
        if (parser.isSet(passwordOption))
            return usage(QStringLiteral("--password-stdin 只用于一个相册"));
        // The first missing file or unknown file type stops the command before any video work. The
        // album branch, by contrast, skips unknown members.
        for (const QString& file : inputs) {
            const QFileInfo info(file);
            if (!info.isFile())
                return fail(ExitIoFailure, QStringLiteral("找不到文件：") + file);
            const bool photo = names::isPhotoName(info.fileName());
            if (!photo && !names::isSongName(info.fileName()))
                return usage(QStringLiteral("不是照片或歌曲：") + file);
            video::VideoItem item;
            item.kind = photo ? video::VideoItem::Kind::Photo : video::VideoItem::Kind::Song;
            item.name = info.fileName();
            item.path = file;
            items.push_back(std::move(item));
        }
    }

    // Installed before the watcher starts, and kept until runVideo returns.
    const EndingSignals endingSignals;
    std::stop_source stop;
    // A signal handler may only set a flag: this thread turns it into a stop.
    std::jthread watcher([&stop](std::stop_token done) {
        while (!done.stop_requested()) {
            if (g_endingSignal.load() != 0) {
                stop.request_stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const bool terminal = stderrIsTerminal();
    auto lastShown = std::chrono::steady_clock::time_point();
    // Draws at most once every 200 ms. The first call always draws, because lastShown starts at
    // the clock's epoch.
    const auto progress = [&](const video::VideoProgress& p) {
        if (!terminal)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown < std::chrono::milliseconds(200))
            return;
        lastShown = now;
        showProgress(p);
    };
    const Result<void> made = video::exportVideo(items, settings, out, progress, stop.get_token());
    // The watcher is stopped and joined before the result is examined, so it can no longer touch
    // `stop` after this point.
    watcher.request_stop();
    watcher.join();
    // Clears the last progress line, so the result or error message starts on a clean line.
    if (terminal)
        std::fputs("\r\x1b[K", stderr);
    if (!made) {
        // A stop caused by a noted signal ends the process through endAsAsked. The failure message
        // and ExitIoFailure are reached only when no signal was noted.
        if (made.error().kind == ErrorKind::Stopped) {
            EndingSignals::endAsAsked();
            return fail(ExitIoFailure, QStringLiteral("视频没有做完"));
        }
        return fail(made.error());
    }
    // On success, the escaped output path is the only line written to stdout.
    printLine(escaped(out));
    return ExitOk;
}

} // namespace lyalbum::cli
