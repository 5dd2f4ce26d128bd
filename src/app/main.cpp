// lyalbum: the desktop program. Each argument is one path: albums (".alb") are opened, any
// other file is added to the working set.
#include "core/imaging/DecodeMemory.h"
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "platform/EndSignals.h"
#include "platform/LinuxDesktop.h"
#include "platform/SessionPlatform.h"
#include "playback/ProgramPlayer.h"
#include "ui/common/AppName.h"
#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FrmMain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QImageReader>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// For bench/startup.sh and bench/photo-start.sh: the wall-clock time of the first paint or of the
// first photo on screen, then the program ends.
void reportAndQuit(const char* what) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%s %lld\n", what,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    // exit, not quit: quit would first ask every window to close, and the main window answers
    // a close with the exit question.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails (EFBIG) and the window says so, instead of dying.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The platform is handed to Qt as an argument, not through the environment, so that the
    // programs the desktop starts for us (the help page, a folder) choose their own.
    std::vector<char*> qtArguments(argv, argv + argc);
    QByteArray platformName;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const lyalbum::platform::PlatformChoice platform = lyalbum::platform::choosePlatform(
        lyalbum::platform::currentSession(), lyalbum::platform::platformPluginInstalled);
    if (!platform.failure.isEmpty()) {
        std::fputs(platform.failure.toLocal8Bit().constData(), stderr);
        return 1;
    }
    platformName = platform.platform;
#endif
    char platformOption[] = "-platform";
    if (!platformName.isEmpty()) {
        qtArguments.insert(qtArguments.begin() + 1, {platformOption, platformName.data()});
    }
    int argumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);

    QApplication app(argumentCount, qtArguments.data());
    lyalbum::ui::nameApplication(QStringLiteral(LYALBUM_VERSION));
    lyalbum::ui::installFontSubstitutions();
    lyalbum::ui::keepDefaultFontToTheLayouts();
    // Qt's own buttons and dialogs (是/否, the file dialog) speak the program's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    // Photos of today's cameras pass Qt's default limit of 128 MB per decoded picture; the
    // decoders cost each photo from its header against the same bound before Qt is asked.
    QImageReader::setAllocationLimit(int(lyalbum::imaging::kMostPictureBytes >> 20));

    lyalbum::shell::AppContext context(lyalbum::shell::Folders::standard(), QDateTime::currentDateTime());
    lyalbum::ui::QtPrompts prompts;
    lyalbum::platform::LinuxDesktop desktop;
    const lyalbum::Result<void> prepared = context.prepareDisk();

    // The sound output outlives the window that drives it.
    lyalbum::playback::ProgramPlayer songPlayer;
    lyalbum::ui::FrmMain window(context, prompts, desktop, songPlayer);
    prompts.setParent(&window);
    if (qEnvironmentVariableIsSet("LYALBUM_EXIT_AFTER_FIRST_PAINT"))
        QObject::connect(&window, &lyalbum::ui::FrmMain::firstPainted, &app,
                         [] { reportAndQuit("first-paint"); });
    if (qEnvironmentVariableIsSet("LYALBUM_EXIT_AFTER_PHOTO"))
        QObject::connect(
            &window, &lyalbum::ui::FrmMain::photoDrawn, &app,
            [&window] {
                // On screen, not only drawn into the picture: a photo drawn before the window
                // shows counts from the window's first paint.
                if (!window.isVisible()) {
                    QObject::connect(&window, &lyalbum::ui::FrmMain::firstPainted, &window,
                                     [] { reportAndQuit("photo-shown"); });
                    return;
                }
                window.repaint();
                reportAndQuit("photo-shown");
            },
            Qt::SingleShotConnection);
    QObject::connect(
        &window, &lyalbum::ui::FrmMain::exited, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    // kill, logout, poweroff and the session's end take the exit path, without its question: the
    // one-key list is saved and the run's records and files go.
    lyalbum::platform::EndSignals endSignals;
    QObject::connect(&endSignals, &lyalbum::platform::EndSignals::endRequested, &window,
                     &lyalbum::ui::FrmMain::endProgramUnasked);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &lyalbum::ui::FrmMain::endProgramUnasked);
#if QT_CONFIG(sessionmanager)
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.endProgramUnasked(); });
#endif

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    window.load(arguments);
    // Closing the password prompt of the command line's only album ends the program.
    if (window.isExiting())
        return 0;
    // Once the window is on the screen, what need not hold up its first picture: the program's icon
    // in all its sizes, and the desktop's media keys and player controls (without a session bus
    // there are none; connecting, or failing to, which forks a launcher, takes a while).
    bool finished = false;
    const auto finishStart = [&window, &finished] {
        if (std::exchange(finished, true))
            return;
        window.setWindowIcon(lyalbum::ui::pictures::programIcon());
        window.publishOnBus(QDBusConnection::sessionBus());
    };
    QObject::connect(&window, &lyalbum::ui::FrmMain::firstPainted, &window, finishStart,
                     Qt::QueuedConnection);
    QTimer::singleShot(1000, &window, finishStart); // a window started minimised paints nothing
    window.show();
    // The program runs without its folders, but the user must know that nothing can be kept.
    if (!prepared)
        QTimer::singleShot(0, &window, [&prompts, message = prepared.error().message] {
            prompts.message(lyalbum::ui::PromptIcon::Exclamation,
                            message + QStringLiteral("\n相册、设置和歌词将无法保存。"));
        });
    return app.exec();
}
