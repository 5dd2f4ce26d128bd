// Following a song's lyrics (bench/lyrics.sh): the lyrics page and the desktop lyrics window follow a
// clock standing in for the heard position, on the program's own timers, for DURATION seconds. It
// prints the share of one core the process used and the lag from each line's time to its mark
// (largest and median), against the same process idling for the same time.
//
// With "wired" after SECONDS the same song plays in the main window instead: the player, its
// lyrics lookup (a .lrc beside the song) and every timer of the window run as in the program, the
// sound output standing in with the clock.
//
// Usage: lyrics_bench SECONDS [wired]
#include "BenchSongs.h"

#include "core/common/Result.h"
#include "core/lyrics/LrcList.h"
#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "platform/LinuxDesktop.h"
#include "playback/Playback.h"
#include "playback/SongPlayer.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/mainwindow/FrmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace lyalbum::bench;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for ms and gives the share of one core used meanwhile, in percent.
double corePercentOver(int ms) {
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // exit, not quit: quit asks the windows first, and the main window answers with its exit question.
    QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return 100.0 * (cpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace lyalbum;
    ui::installFontSubstitutions();
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;

    shell::AppContext context(
        shell::Folders::forDocuments(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
        QDateTime::currentDateTime());
    context.folders().makeStartupFolders();
    SilentPrompts prompts;
    platform::LinuxDesktop desktop;

    const double idle = corePercentOver(seconds * 1000 / 3);

    if (argc > 2 && QByteArray(argv[2]) == "wired") {
        const lyrics::LrcList list = songLyrics(seconds);
        const QString folder = context.folders().data();
        QFile lrc(folder + QStringLiteral("bench-song.lrc"));
        QFile mp3(folder + QStringLiteral("bench-song.mp3"));
        if (!lrc.open(QIODevice::WriteOnly) || !mp3.open(QIODevice::WriteOnly))
            return 1;
        lrc.write(lrcText(list).toUtf8());
        mp3.write("not decoded");
        lrc.close();
        mp3.close();
        context.settings().write(u"歌词窗口", u"显示控制", u"2A"); // the desktop window always shows
        ClockSongPlayer songPlayer((seconds + 5) * 1000LL);
        BenchDesktop benchDesktop;
        ui::FrmMain window(context, prompts, benchDesktop, songPlayer);
        auto* lyricsController = window.findChild<ui::LyricsController*>();
        std::vector<qint64> lags;
        QObject::connect(window.findChild<player::NowPlaying*>(), &player::NowPlaying::heardLineChanged,
                         [&](int, const QString& line) {
                             const qint64 now = songPlayer.positionMs();
                             const std::optional<int> marked =
                                 lyrics::heardLine(lyricsController->lyrics(), now);
                             if (!line.isEmpty() && marked)
                                 lags.push_back(now - lyricsController->lyrics().timeMs(*marked).value_or(0));
                         });
        window.load({mp3.fileName()});
        window.show();
        window.findChild<playback::Playback*>()->playRow(0); // as the player's automatic start does
        const double following = corePercentOver(seconds * 1000);
        std::sort(lags.begin(), lags.end());
        std::printf(
            "lyrics (wired player): %d of %d lines marked over %d s; lag median %lld ms, largest %lld "
            "ms\n",
            int(lags.size()), list.size(), seconds,
            static_cast<long long>(lags.empty() ? -1 : lags[lags.size() / 2]),
            static_cast<long long>(lags.empty() ? -1 : lags.back()));
        std::printf("lyrics (wired player): %.2f %% of one core while playing, %.2f %% idle\n", following,
                    idle);
        return 0;
    }

    QWidget window;
    window.resize(900, 620);
    ui::LyricsPage page(&window);
    page.setGeometry(10, 10, 600, 560);
    window.show();
    QElapsedTimer heard;
    player::NowPlaying state;
    ui::LyricsController lyrics(ui::LyricsParts{page, context, prompts, desktop, tasks::timerTickers(),
                                                [&heard] { return heard.elapsed(); }, state});
    ui::DesktopLyrics floating(context.settings(), prompts, tasks::timerTickers(),
                               ui::FrmLrc::Transparency::Translucent, &window, [](QDialog&) {});
    floating.switchFloating(); // shown by hand
    const lyrics::LrcList list = songLyrics(seconds);
    std::vector<qint64> lags;
    QObject::connect(&state, &player::NowPlaying::heardLineChanged, &floating,
                     [&floating](int, const QString& line) { floating.showLine(line); });
    QObject::connect(&state, &player::NowPlaying::heardLineChanged, [&](int, const QString& line) {
        const qint64 now = heard.elapsed();
        const std::optional<int> marked = lyrics::heardLine(lyrics.lyrics(), now);
        if (!line.isEmpty() && marked)
            lags.push_back(now - lyrics.lyrics().timeMs(*marked).value_or(0));
    });
    heard.start();
    lyrics.loadLyrics(list, QStringLiteral("song.mp3"));
    const double following = corePercentOver(seconds * 1000);

    std::sort(lags.begin(), lags.end());
    const qint64 median = lags.empty() ? -1 : lags[lags.size() / 2];
    const qint64 largest = lags.empty() ? -1 : lags.back();
    std::printf("lyrics: %d lines marked over %d s; lag median %lld ms, largest %lld ms (goal: median < 20, "
                "largest <= 50)\n",
                int(lags.size()), seconds, static_cast<long long>(median), static_cast<long long>(largest));
    std::printf("lyrics: %.2f %% of one core while following (goal < 2 %%), %.2f %% idle\n", following, idle);
    if (qEnvironmentVariableIsSet("LYRICS_BENCH_LAGS")) {
        for (const qint64 lag : lags)
            std::printf("%lld ", static_cast<long long>(lag));
        std::printf("\n");
    }
    return 0;
}
