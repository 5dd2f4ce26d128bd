// Times a playlist import in the real main window (offscreen, layout A, its own temporary home)
// and measures what each imported item costs in memory:
//   import_bench LINES   a one-key list naming one song LINES times (the list an attacker sends)
// Prints the rows added, the milliseconds until control is back with the user, and the growth of
// the resident size over the window's own, per row.
#include "BenchSongs.h"

#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "core/workset/WorkingSet.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/player/Player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace lyalbum;

namespace {

// VmRSS or VmHWM of this process, in KB.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLong();
    }
    return 0;
}

int measureImport(int lines) {
    QTemporaryDir home;
    shell::AppContext context{shell::Folders::forDocuments(home.path()), QDateTime::currentDateTime()};
    if (!context.prepareDisk().ok())
        return 1;
    context.settings().write(u"Default", u"上次窗口", u"A");
    const QString song = home.filePath(QStringLiteral("song.mp3"));
    QFile songFile(song);
    if (!songFile.open(QIODevice::WriteOnly) || songFile.write(QByteArray(4096, '\0')) != 4096)
        return 1;
    songFile.close();
    const QString list = home.filePath(QStringLiteral("list.lylst"));
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray line = song.toUtf8() + "\r\n";
    for (int i = 0; i < lines; ++i)
        listFile.write(line);
    listFile.close();

    bench::SilentPrompts prompts;
    bench::BenchDesktop desktop;
    bench::ClockSongPlayer songPlayer(60'000);
    ui::FrmMain window(context, prompts, desktop, songPlayer);
    window.load({});
    window.show();
    QCoreApplication::processEvents();
    ui::Player& player = *window.findChild<ui::Player*>();

    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    player.importPlaylist(list);
    player.settleImport();
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.elapsed();
    const long after = statusKb("VmRSS:");
    const int rows = window.workingSet().count();
    std::printf("import %d lines: %d rows in %lld ms, %.0f bytes per row (resident %ld MB, peak %ld MB)\n",
                lines, rows, static_cast<long long>(elapsed),
                rows > 0 ? (after - before) * 1024.0 / rows : 0.0, after / 1024, statusKb("VmHWM:") / 1024);
    return rows > 0 || lines == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"import")
        return measureImport(args[2].toInt());
    std::fprintf(stderr, "usage: import_bench import LINES\n");
    return 1;
}
