// Following a song's lyrics (bench/lyrics.sh): the lyrics page and the desktop lyrics window follow a
// clock standing in for the heard position, on the program's own timers, for DURATION seconds. It
// prints the share of one core the process used and the lag from each line's time to its mark
// (largest and median), against the same process idling for the same time.
//
// Usage: lyrics_bench SECONDS
#include "core/lyrics/LrcList.h"
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "platform/LinuxDesktop.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/LyricsPage.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return 100.0 * (cpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

// Lines 0.4 … 2.4 s apart: more lines than most songs have, for more marks to measure.
lyalbum::lyrics::LrcList songLyrics(int seconds) {
    QString text;
    qint64 ms = 1200;
    for (int i = 0; ms < seconds * 1000LL; ++i) {
        text += QStringLiteral("[%1:%2.%3]第%4行歌词 la la la\r\n")
                    .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                    .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'))
                    .arg(i);
        ms += 400 + (i * 937) % 2000;
    }
    return lyalbum::lyrics::LrcList::fromText(text);
}

class SilentPrompts : public lyalbum::ui::Prompts {
public:
    void message(lyalbum::ui::PromptIcon, const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return false; }
    QStringList openFiles(const lyalbum::ui::FileDialogRequest&) override { return {}; }
    QString saveFile(const lyalbum::ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QColor chooseColor(const QColor&, const QString&) override { return {}; }
};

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

    QWidget window;
    window.resize(900, 620);
    ui::LyricsPage page(&window);
    page.setGeometry(10, 10, 600, 560);
    window.show();
    QElapsedTimer heard;
    ui::LyricsController lyrics(ui::LyricsParts{page, context, prompts, desktop, ui::timerTickers(),
                                                [&heard] { return heard.elapsed(); }});
    ui::DesktopLyrics floating(context.settings(), prompts, ui::timerTickers(),
                               ui::FrmLrc::Transparency::Translucent, &window, [](QDialog&) {});
    floating.switchFloating(); // shown by hand
    const lyrics::LrcList list = songLyrics(seconds);
    std::vector<qint64> lags;
    QObject::connect(&lyrics, &ui::LyricsController::lineChanged, &floating, &ui::DesktopLyrics::showLine);
    QObject::connect(&lyrics, &ui::LyricsController::lineChanged, [&](const QString& line) {
        const qint64 now = heard.elapsed();
        const std::optional<int> marked = lyrics::heardLine(lyrics.lyrics(), now);
        if (!line.isEmpty() && marked)
            lags.push_back(now - lyrics.lyrics().lookupTimeMs(*marked));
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
