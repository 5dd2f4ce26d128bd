// Making an album while a song plays (bench/make.sh): the main window makes an album of SONGS
// songs and PHOTOS photos (scaled to at most 800 pixels) from FOLDER while its player follows a clock
// and its lyrics follow the song. It prints how long the make took, the longest gap between the
// ticks of a 10 ms timer on the window's thread while it ran, and the lag from each lyrics line's
// time to its mark meanwhile (median and largest).
//
// Usage: make_bench FOLDER   (FOLDER holds song*.mp3 and photo*.jpg, made by bench/make.sh)
#include "BenchSongs.h"

#include "core/common/Result.h"
#include "core/lyrics/LrcList.h"
#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "core/workset/ItemText.h"
#include "core/workset/WorkingSet.h"
#include "platform/LinuxDesktop.h"
#include "playback/Playback.h"
#include "playback/SongPlayer.h"
#include "ui/album/FrmPsdAdd.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/mainwindow/FrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace lyalbum::bench;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace lyalbum;
    if (argc < 2)
        return 1;
    ui::installFontSubstitutions();
    const QDir inputs(QString::fromLocal8Bit(argv[1]));
    shell::AppContext context(
        shell::Folders::forDocuments(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
        QDateTime::currentDateTime());
    context.folders().makeStartupFolders();
    SilentPrompts prompts;

    // The song that plays, its lyrics beside it.
    constexpr int kSongSeconds = 3600;
    const lyrics::LrcList list = songLyrics(kSongSeconds);
    const QString folder = context.folders().data();
    QFile lrc(folder + QStringLiteral("bench-song.lrc"));
    QFile mp3(folder + QStringLiteral("bench-song.mp3"));
    if (!lrc.open(QIODevice::WriteOnly) || !mp3.open(QIODevice::WriteOnly))
        return 1;
    lrc.write(lrcText(list).toUtf8());
    mp3.write("not decoded");
    lrc.close();
    mp3.close();
    ClockSongPlayer songPlayer(kSongSeconds * 1000LL);
    BenchDesktop benchDesktop;
    ui::FrmMain window(context, prompts, benchDesktop, songPlayer);
    auto* lyricsController = window.findChild<ui::LyricsController*>();
    bool making = false;
    std::vector<qint64> lags;
    QObject::connect(window.findChild<player::NowPlaying*>(), &player::NowPlaying::heardLineChanged,
                     [&](int, const QString& line) {
                         const qint64 now = songPlayer.positionMs();
                         const std::optional<int> marked = lyrics::heardLine(lyricsController->lyrics(), now);
                         if (making && !line.isEmpty() && marked)
                             lags.push_back(now - lyricsController->lyrics().timeMs(*marked).value_or(0));
                     });
    window.load({mp3.fileName()});
    window.show();
    window.findChild<playback::Playback*>()->playRow(0);

    // The inputs join the working set as the add-files dialog leaves them.
    workset::WorkingSet& set = window.workingSet();
    const QStringList files =
        inputs.entryList({QStringLiteral("*.mp3"), QStringLiteral("*.jpg")}, QDir::Files);
    for (const QString& name : files)
        set.append({workset::rowTextFor(name, QSize(0, 0)), true, inputs.path() + u'/', set.count()});
    auto* commands = window.findChild<ui::MakeEditCommands*>();
    commands->setMakeDialogRunner([](ui::FrmPsdAdd& dialog) {
        dialog.txtName->setEditText(QStringLiteral("基准相册"));
        dialog.choosePassword(false);
        dialog.ChkSize->setChecked(true);
        dialog.TxtSX_max->setText(QStringLiteral("800"));
        dialog.pressOk();
    });

    QElapsedTimer made;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (making)
            longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
        if (making && !commands->working()) {
            making = false;
            QCoreApplication::exit(0);
        }
    });
    // A few seconds of the song first, then the make.
    QTimer::singleShot(3000, &window, [&] {
        made.start();
        // The make dialog is answered at once here: its own time is not the make's.
        commands->makeAlbum();
        making = true;
        sinceTick.restart();
    });
    ticks.start();
    sinceTick.start();
    QCoreApplication::exec();
    const qint64 took = made.elapsed();
    const QString album = context.folders().desktop() + QStringLiteral("我的音乐相册/基准相册.alb");
    std::sort(lags.begin(), lags.end());
    std::printf(
        "make: %d files, album %.0f MB in %lld ms; longest event-loop gap %lld ms (target <= 50 ms)\n",
        int(files.size()), double(QFileInfo(album).size()) / 1e6, static_cast<long long>(took),
        static_cast<long long>(longestGap));
    std::printf(
        "make: lyrics while making: %d lines marked; lag median %lld ms, largest %lld ms (target: median "
        "<= 20, largest <= 50)\n",
        int(lags.size()), static_cast<long long>(lags.empty() ? -1 : lags[lags.size() / 2]),
        static_cast<long long>(lags.empty() ? -1 : lags.back()));
    QFile::remove(album);
    return 0;
}
