// The player's figures, measured in the program's own window with its own sound output
// (bench/player.sh makes the songs):
//   player_bench cpu SONG SECONDS   CPU of the whole program while the song plays, window shown,
//                                   from /proc/self/stat, as a percentage of one core
//   player_bench position SONG      the heard position against the time the sound server reports
//                                   as processed, sampled every 37 ms for 20 s: mean and max error
//   player_bench start SONG ROUNDS  a double-click on the song's row to its first sample handed to
//                                   the sound server: median and max over the rounds
//   player_bench play SONG SECONDS [qt|lyrics]  the song played in the window, measured from
//                                   outside (bench/cpu.sh); qt: through Qt Multimedia's output;
//                                   lyrics: with an .lrc beside it, followed on the lyrics page and
//                                   in the desktop lyrics window
#include "BenchSongs.h"

#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "platform/LinuxDesktop.h"
#include "playback/ProgramPlayer.h"
#include "playback/SinkPlayer.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace lyalbum;

namespace {

class SilentPrompts : public ui::Prompts {
public:
    void message(ui::PromptIcon, const QString& text, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    QStringList openFiles(const ui::FileDialogRequest&) override { return {}; }
    QString saveFile(const ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QColor chooseColor(const QColor&, const QString&) override { return {}; }
};

// User + system time of this process, in seconds.
double cpuSeconds() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Waits (without a busy loop) while the event loop runs.
void waitFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Output = playback::ProgramPlayer> struct Window {
    QTemporaryDir home;
    std::unique_ptr<shell::AppContext> context;
    SilentPrompts prompts;
    platform::LinuxDesktop desktop;
    Output songPlayer;
    std::unique_ptr<ui::FrmMain> window;

    enum class Lyrics { None, BothViews };

    explicit Window(QString song, Lyrics lyrics = Lyrics::None) {
        context = std::make_unique<shell::AppContext>(shell::Folders::forDocuments(home.path()),
                                                      QDateTime::currentDateTime());
        if (!context->prepareDisk().ok())
            std::fprintf(stderr, "player_bench: cannot make the program's folders\n");
        if (lyrics == Lyrics::BothViews)
            song = withLyricsBeside(song);
        window = std::make_unique<ui::FrmMain>(*context, prompts, desktop, songPlayer);
        window->load({});
        window->show();
        QCoreApplication::processEvents();
        window->findChild<ui::WorksetView*>()->addPath(song);
        // Rows are handed over from a worker in paced batches: the row is there a little later.
        auto* list = window->findChild<QListWidget*>(QStringLiteral("List_LST"));
        QElapsedTimer clock;
        clock.start();
        while (list->count() == 0 && clock.elapsed() < 5000)
            runFor(10);
    }
    // A link to the song in the bench's own folder with lyrics beside it, and the desktop lyrics
    // window set to show (the lyrics page shows by default).
    QString withLyricsBeside(const QString& song) {
        const QString linked = home.filePath(QStringLiteral("song.mp3"));
        QFile lrc(home.filePath(QStringLiteral("song.lrc")));
        if (!QFile::link(QFileInfo(song).absoluteFilePath(), linked) || !lrc.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "player_bench: cannot put lyrics beside the song\n");
        lrc.write(bench::lrcText(bench::songLyrics(180)).toUtf8());
        context->settings().write(u"歌词窗口", u"显示控制", u"2A");
        return linked;
    }
    // The row selected and double-clicked, as the user starts the song.
    void doubleClick() {
        window->findChild<QListWidget*>(QStringLiteral("List_LST"))->setCurrentRow(0);
        Q_EMIT window->findChild<ui::ListPanel*>(QStringLiteral("PicK_LST"))->rowDoubleClicked(0);
    }
};

// Plays the song in the window until killed or the seconds are over, for bench/cpu.sh to measure
// from outside; "qt" plays through Qt Multimedia's output instead of the program's, "lyrics"
// follows lyrics in both views.
template <class Output> int play(const QString& song, int seconds, bool withLyrics = false) {
    Window<Output> w(song, withLyrics ? Window<Output>::Lyrics::BothViews : Window<Output>::Lyrics::None);
    w.doubleClick();
    waitFor(seconds * 1000);
    return w.window->musicPlaying() ? 0 : 1;
}

int cpu(const QString& song, int seconds) {
    Window<> w(song);
    w.doubleClick();
    waitFor(1000); // past the start and the length scan
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    waitFor(seconds * 1000);
    const double used = cpuSeconds() - before;
    const double wall = clock.elapsed() / 1000.0;
    std::printf("cpu while playing: %.2f %% of one core over %.1f s (still playing: %s)\n", used / wall * 100,
                wall, w.window->musicPlaying() ? "yes" : "no");
    return 0;
}

int position(const QString& song) {
    playback::ProgramPlayer player;
    player.playFile(song);
    player.waitForCommands();
    if (player.mode() == playback::SongMode::NotReady)
        return 1;
    runFor(1000);
    std::vector<double> errors;
    double signedSum = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20'000) {
        const qint64 heard = player.positionMs();
        const qint64 processed = player.processedMs();
        signedSum += static_cast<double>(heard - processed);
        errors.push_back(std::abs(static_cast<double>(heard - processed)));
        runFor(37);
    }
    double sum = 0;
    for (double e : errors)
        sum += e;
    std::sort(errors.begin(), errors.end());
    std::printf(
        "heard position vs processed: mean %.1f ms (signed %.1f), median %.1f ms, max %.1f ms over %zu "
        "samples\n",
        sum / errors.size(), signedSum / errors.size(), errors[errors.size() / 2], errors.back(),
        errors.size());
    // Left alone (no report asked for), the position runs on the server's clock between its own
    // reports: against the wall clock (the null sink keeps the system's time) it must not jump.
    std::vector<double> offsets;
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 20'000) {
        offsets.push_back(static_cast<double>(player.positionMs() - wall.elapsed()));
        runFor(37);
    }
    std::sort(offsets.begin(), offsets.end());
    const double middle = offsets[offsets.size() / 2];
    std::printf(
        "heard position against the wall clock: from %.1f to %.1f ms around its median over %zu samples\n",
        offsets.front() - middle, offsets.back() - middle, offsets.size());
    return 0;
}

int start(const QString& song, int rounds) {
    Window<> w(song);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        w.doubleClick();
        while (w.songPlayer.framesWritten() == 0 && clock.elapsed() < 5000)
            QThread::usleep(200);
        times.push_back(clock.nsecsElapsed() / 1e6);
        runFor(300);
    }
    std::sort(times.begin(), times.end());
    std::printf("double-click to first sample: median %.1f ms, max %.1f ms over %d rounds\n",
                times[times.size() / 2], times.back(), rounds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"cpu")
        return cpu(args[2], args.value(3, QStringLiteral("30")).toInt());
    if (args.size() >= 3 && args[1] == u"position")
        return position(args[2]);
    if (args.size() >= 3 && args[1] == u"play" && args.value(4) == u"qt")
        return play<playback::SinkPlayer>(args[2], args.value(3, QStringLiteral("60")).toInt());
    if (args.size() >= 3 && args[1] == u"play")
        return play<playback::ProgramPlayer>(args[2], args.value(3, QStringLiteral("60")).toInt(),
                                             args.value(4) == u"lyrics");
    if (args.size() >= 3 && args[1] == u"start")
        return start(args[2], args.value(3, QStringLiteral("15")).toInt());
    std::fprintf(stderr,
                 "usage: player_bench cpu SONG [SECONDS] | position SONG | start SONG [ROUNDS] | play SONG "
                 "[SECONDS [qt|lyrics]]\n");
    return 2;
}
