// lyalbum-cli tags FILE...: the best tag of each song, its length, and whether it carries lyrics
// and a cover, one line per file, tab-separated.

#include "TagsCommand.h"

#include "CliCommon.h"
#include "core/player/SongDecoder.h"
#include "core/player/SongTags.h"

#include <cstdio>
#include <optional>
#include <stop_token>

namespace lyalbum::cli {
namespace {

QString lyricsColumn(player::LyricsKind kind) {
    switch (kind) {
    case player::LyricsKind::Timed:
        return QStringLiteral("timed");
    case player::LyricsKind::Plain:
        return QStringLiteral("plain");
    case player::LyricsKind::None:
        break;
    }
    return QStringLiteral("-");
}

QString coverColumn(const QByteArray& cover) {
    const QSize size = cover.isEmpty() ? QSize() : player::coverSize(cover);
    return size.isEmpty() ? QStringLiteral("-")
                          : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The length the player shows: its decoder's, counted through the whole song without what the file
// marks as encoder delay and padding. TagLib's is the container's figure (an M4A's can be a few
// dozen milliseconds longer); it stands in only where the decoder cannot count to the end.
std::optional<qint64> playedLengthMs(player::SongDecoder& song) {
    song.scan(std::stop_token());
    if (!song.scanned() || song.lengthFrames() <= 0)
        return std::nullopt;
    return player::SongDecoder::framesToMs(song.lengthFrames(), song.sampleRate());
}

} // namespace

int runTags(const QStringList& args) {
    QCommandLineParser parser;
    if (const std::optional<int> ended = readArguments(
            parser, args,
            "用法 (usage): lyalbum-cli tags 文件...\n"
            "  每个文件一行：标题<TAB>歌手<TAB>专辑<TAB>年份<TAB>音轨<TAB>流派<TAB>毫秒<TAB>歌词<TAB>封面\n"
            "  毫秒是播放器显示的长度（解码整首歌得到）。\n"
            "  one line per file: title<TAB>artist<TAB>album<TAB>year<TAB>track<TAB>genre<TAB>"
            "milliseconds<TAB>lyrics (timed|plain|-)<TAB>cover (WIDTHxHEIGHT|-)\n"
            "  The milliseconds are the length the player shows (the whole song decoded).\n"))
        return *ended;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return fail(ExitUsage, QStringLiteral("用法错误：缺少文件。用法：lyalbum-cli tags 文件..."));
    int status = ExitOk;
    for (const QString& path : files) {
        const player::SongDetails song =
            player::readSong(path, player::WithLyrics | player::WithCover | player::WithLength);
        if (song.tagsTooDeep) {
            fail(ExitDamaged, QStringLiteral("标签层层嵌套过深，为安全起见不读取：%1").arg(path));
            status = ExitDamaged;
            continue;
        }
        // What the player plays is listed (its tags may be unreadable), what it refuses is refused
        // with the player's reason.
        const auto decoder = player::openSongFile(path);
        if (!decoder) {
            fail(ExitDamaged,
                 song.readable ? decoder.error().message : QStringLiteral("不是可读的歌曲：%1").arg(path));
            status = ExitDamaged;
            continue;
        }
        const player::SongTag& tag = song.tag;
        QStringList fields;
        for (const QString& field : {tag.title, tag.artist, tag.album, tag.year, tag.track, tag.genre})
            fields << escaped(field);
        fields << QString::number(playedLengthMs(*decoder.value()).value_or(song.lengthMs.value_or(0)))
               << lyricsColumn(song.lyrics.kind) << coverColumn(song.cover);
        printLine(fields.join(u'\t'));
    }
    return status;
}

} // namespace lyalbum::cli
