// Times the working set's bulk work in a real main window (offscreen, its own temporary home):
//   workset_bench photos DIR N W H   writes N distinct W × H JPEG photos into DIR (once)
//   workset_bench add DIR N          adds the first N photos of DIR through the add-files dialog
//                                    (taking them again from the first when N is more)
//   workset_bench album ALBUM        loads every member of ALBUM into the working set
//   workset_bench stall DIR N        adds N photos from inside the running event loop and prints the
//                                    longest gap between the ticks of a 10 ms timer until every
//                                    thumbnail drawn at once is in its box
// "add" and "album" print the milliseconds until control is back with the user: the call itself
// and the event loop once more, so the window has painted what changed.
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "platform/LinuxDesktop.h"
#include "playback/ProgramPlayer.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/WorksetView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace lyalbum;

namespace {

// The dialog answers with the files it was given; nothing else is asked.
class ScriptedPrompts : public ui::Prompts {
public:
    QStringList chosen;
    void message(ui::PromptIcon, const QString& text, const QString&) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    QStringList openFiles(const ui::FileDialogRequest&) override { return chosen; }
    QString saveFile(const ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QColor chooseColor(const QColor&, const QString&) override { return {}; }
};

int writePhotos(const QString& folder, int count, int width, int height) {
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i, 4, 10, QChar(u'0'));
        if (QFileInfo::exists(path))
            continue;
        QImage image(width, height, QImage::Format_RGB32);
        QLinearGradient gradient(0, 0, width, height);
        gradient.setColorAt(0, QColor::fromHsv(i * 37 % 360, 200, 230));
        gradient.setColorAt(1, QColor::fromHsv(i * 91 % 360, 120, 90));
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), height / 8));
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        if (!image.save(path, "JPEG", 90))
            return 1;
    }
    return 0;
}

// The photos of folder, again from the first past the end, as the dialog would answer.
QStringList chosenPhotos(const QString& source, int count) {
    const QDir folder(source);
    const QStringList names = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    QStringList chosen;
    for (int i = 0; i < count && !names.isEmpty(); ++i)
        chosen.append(folder.filePath(names[i % names.size()]));
    return chosen;
}

// The real main window in its own temporary home, shown in layout A: the strip is visible, so
// every thumbnail is a visible widget.
struct BenchWindow {
    QTemporaryDir home;
    shell::AppContext context{shell::Folders::forDocuments(home.path()), QDateTime::currentDateTime()};
    ScriptedPrompts prompts;
    platform::LinuxDesktop desktop;
    playback::ProgramPlayer songPlayer;
    std::unique_ptr<ui::FrmMain> window;

    bool open() {
        if (!context.prepareDisk().ok())
            return false;
        context.settings().write(u"Default", u"上次窗口", u"A");
        window = std::make_unique<ui::FrmMain>(context, prompts, desktop, songPlayer);
        window->load({});
        window->show();
        QCoreApplication::processEvents();
        return true;
    }
};

int measureStall(const QString& source, int count) {
    BenchWindow bench;
    bench.prompts.chosen = chosenPhotos(source, count);
    if (!bench.open())
        return 1;
    ui::FrmMain& window = *bench.window;
    auto& view = *window.findChild<ui::WorksetView*>();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestAt = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestAt = now;
        }
        lastTick = now;
    });
    ticker.start(10);
    bool added = false;
    qint64 addedAt = 0;
    QTimer::singleShot(50, [&] {
        view.addThroughDialog();
        added = true;
        addedAt = clock.elapsed();
        // GRAB_DIR: what the user sees when the add is back, and once the pictures have arrived.
        if (const QString grabs = qEnvironmentVariable("GRAB_DIR"); !grabs.isEmpty())
            window.grab().save(grabs + QStringLiteral("/added.png"));
    });
    // Until the add is done (its rows go in from a worker) and the thumbnails drawn at once have
    // arrived (or 60 s).
    while (clock.elapsed() < 60000 && (!added || view.adding() || view.thumbnailsInFlight() > 0))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 done = clock.elapsed();
    if (const QString grabs = qEnvironmentVariable("GRAB_DIR"); !grabs.isEmpty()) {
        window.findChild<ui::Viewer*>()->settlePictures();
        window.grab().save(grabs + QStringLiteral("/arrived.png"));
    }
    // A few ticks more, so that a stall at the very end is counted.
    while (clock.elapsed() < done + 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::printf("stall %d items: longest gap %lld ms (at %lld ms), add returned at %lld ms, thumbnails "
                "at %lld ms\n",
                window.workingSet().count(), static_cast<long long>(longestGap),
                static_cast<long long>(longestAt), static_cast<long long>(addedAt),
                static_cast<long long>(done));
    return window.workingSet().count() == count ? 0 : 1;
}

int measure(const QString& what, const QString& source, int count) {
    BenchWindow bench;
    if (!bench.open())
        return 1;
    ui::FrmMain& window = *bench.window;
    ScriptedPrompts& prompts = bench.prompts;

    if (what == u"add")
        prompts.chosen = chosenPhotos(source, count); // each choice is a new item
    QElapsedTimer timer;
    timer.start();
    ui::WorksetView& view = *window.findChild<ui::WorksetView*>();
    if (what == u"add") {
        view.addThroughDialog();
        view.settleAdding();
    } else {
        view.loadAlbum(source, nullptr);
        view.settleAlbum();
    }
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.elapsed();
    std::printf("%s %d items: %lld ms\n", qPrintable(what), window.workingSet().count(),
                static_cast<long long>(elapsed));
    return window.findChild<QListWidget*>(QStringLiteral("List_LST"))->count() == window.workingSet().count()
               ? 0
               : 1;
}

// Names the longest single event the stall run delivered (only when LONGEST_EVENT is set).
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!qEnvironmentVariableIsSet("LONGEST_EVENT"))
            return QApplication::notify(receiver, event);
        // Named before: the event may delete its receiver.
        const int type = event->type();
        const QByteArray name =
            QByteArray(receiver->metaObject()->className()) + " (" + receiver->objectName().toUtf8() + ')';
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        if (const qint64 took = timer.elapsed(); took > 30)
            std::fprintf(stderr, "event %d to %s took %lld ms\n", type, name.constData(),
                         static_cast<long long>(took));
        return handled;
    }
};

} // namespace

int main(int argc, char** argv) {
    TimingApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == u"photos")
        return writePhotos(args[2], args[3].toInt(), args[4].toInt(), args[5].toInt());
    if (args.size() >= 4 && args[1] == u"add")
        return measure(args[1], args[2], args[3].toInt());
    if (args.size() >= 4 && args[1] == u"stall")
        return measureStall(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == u"album")
        return measure(args[1], args[2], 0);
    std::fprintf(stderr, "usage: workset_bench photos DIR N W H | add DIR N | album ALBUM | stall DIR N\n");
    return 1;
}
