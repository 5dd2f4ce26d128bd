// lyalbum-cli lrc FILE [--at MS]: the timed lines of a lyrics file in the order the player keeps
// them, or the line the player marks at a position.

#include "CliCommon.h"
#include "core/lyrics/LrcList.h"

#include <cstdio>
#include <optional>

namespace lyalbum::cli {

// Help text that readArguments prints for -h or --help.
const char kLrcHelp[] =
    "用法 (usage): lyalbum-cli lrc 歌词文件 [--at 毫秒]\n"
    "  每个时间标签一行：毫秒<TAB>歌词（按播放时的顺序；读不出的时间写成 -，控制字符转义）\n"
    "  one line per time tag: milliseconds<TAB>text, in display order (- for an unreadable time)\n"
    "  --at 毫秒：只输出播放到该位置时的行号（从 0 起）\n"
    "  --at MS: only the line index for that position (from 0)\n";

int runLrc(const QStringList& args) {
    QCommandLineParser parser;
    // --at takes a value named ms. It is checked below, so a non-number or a negative value gives
    // a usage error, while 0 is allowed.
    const QCommandLineOption atOption(QStringLiteral("at"), {}, QStringLiteral("ms"));
    parser.addOption(atOption);
    if (const std::optional<int> ended = readArguments(parser, args, kLrcHelp))
        return *ended;
    std::optional<qint64> at;
    if (parser.isSet(atOption)) {
        bool number = false;
        const qint64 ms = parser.value(atOption).toLongLong(&number);
        if (!number || ms < 0)
            return fail(ExitUsage, QStringLiteral("用法错误：--at 后面要跟一个不小于 0 的毫秒数"));
        at = ms;
    }
    const QStringList positional = parser.positionalArguments();
    // Extra arguments are reported before a missing file, naming the first extra one.
    if (positional.size() > 1)
        return fail(ExitUsage,
                    QStringLiteral("用法错误：多余的参数 %1。用法：lyalbum-cli lrc 歌词文件 [--at 毫秒]")
                        .arg(positional[1]));
    if (positional.isEmpty())
        return fail(ExitUsage,
                    QStringLiteral("用法错误：缺少歌词文件。用法：lyalbum-cli lrc 歌词文件 [--at 毫秒]"));
    const QString& path = positional[0];

    const Result<lyrics::LrcList> list = lyrics::readLrcFile(path);
    // Any failure reading the lyrics file maps to ExitDamaged, whatever the error kind.
    if (!list)
        return fail(ExitDamaged, list.error().message);
    if (at) {
        // With --at only the index from findLrcLine is printed, not the line's text.
        printLine(QString::number(lyrics::findLrcLine(list.value(), *at)));
        return ExitOk;
    }
    for (int i = 0; i < list->size(); ++i) {
        const std::optional<qint64> ms = list->timeMs(i);
        // A tag without a readable time prints "-" in the first column; the text is escaped, so an
        // embedded tab cannot add a column.
        printLine((ms ? QString::number(*ms) : QStringLiteral("-")) + u'\t' + escaped(list->text(i)));
    }
    return ExitOk;
}

} // namespace lyalbum::cli
