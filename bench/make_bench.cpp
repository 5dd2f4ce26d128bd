// Making an album while a song plays (bench/make.sh): the main window makes an album of SONGS
// songs and PHOTOS photos (scaled to at most 800 pixels) from FOLDER while its player follows a clock
// and its lyrics follow the song. It prints how long the make took, the longest gap between the
// ticks of a 10 ms timer on the window's thread while it ran, and the lag from each lyrics line's
// time to its mark meanwhile (median and largest).
//
// Usage: make_bench FOLDER   (FOLDER holds song*.mp3 and photo*.jpg, made by bench/make.sh)
#include "core/common/Result.h"
#include "core/lyrics/LrcList.h"
#include "core/player/NowPlaying.h"
#include "core/player/SongPlayer.h"
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "core/workset/ItemText.h"
#include "core/workset/WorkingSet.h"
#include "platform/LinuxDesktop.h"
#include "ui/album/FrmPsdAdd.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/common/Fonts.h"
#include "ui/common/Prompts.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/player/Player.h"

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

// The sound output as a clock: the song is heard from the moment it is played.
class ClockSongPlayer final : public lyalbum::player::SongPlayer {
public:
    explicit ClockSongPlayer(qint64 lengthMs) : length_(lengthMs) {}
    bool playFile(const QString&) override {
        clock_.start();
        return true;
    }
    void playBytes(QByteArray) override { clock_.start(); }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    void close() override {}
    void seek(qint64) override {}
    qint64 positionMs() const override { return clock_.isValid() ? clock_.elapsed() : 0; }
    qint64 lengthMs() const override { return length_; }
    lyalbum::player::SongMode mode() const override {
        return clock_.isValid() ? lyalbum::player::SongMode::Playing : lyalbum::player::SongMode::NotReady;
    }
    void setVolume(int) override {}
    int volume() const override { return 50; }

private:
    qint64 length_;
    QElapsedTimer clock_;
};

// The desktop as the program has it, with a sound output whether or not the machine has one.
class BenchDesktop final : public lyalbum::platform::Desktop {
public:
    bool openPath(const QString& path) override { return desktop_.openPath(path); }
    bool openUrl(const QUrl& url) override { return desktop_.openUrl(url); }
    QString lastFixedDrive() override { return desktop_.lastFixedDrive(); }
    lyalbum::Result<lyalbum::shell::AssociationFiles> registerAlbumType(const QString& path) override {
        return desktop_.registerAlbumType(path);
    }
    void runShutdownCommand(const QStringList&, ShutdownDone done) override { done({}); }
    bool hasAudioOutput() override { return true; }

private:
    lyalbum::platform::LinuxDesktop desktop_;
};

QString lrcText(const lyalbum::lyrics::LrcList& list) {
    QString text;
    for (int i = 0; i < list.size(); ++i)
        text += list.entry(i) + QStringLiteral("\r\n");
    return text;
}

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
                             lags.push_back(now - lyricsController->lyrics().lookupTimeMs(*marked));
                     });
    window.load({mp3.fileName()});
    window.show();
    window.findChild<ui::Player*>()->playRow(0);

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
