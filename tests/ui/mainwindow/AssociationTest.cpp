// The menu's "设定alb文件关联!": the desktop registers this program for album files, and the
// window says how it went.
#include "MainWindowFixture.h"

#include "TestSupport.h"

#include "core/shell/FileAssociation.h"
#include "ui/mainwindow/MainMenu.h"

#include <QAction>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

TEST_F(MainWindowTest, SettingTheAssociationRegistersThisProgramAndSaysSo) {
    ui::FrmMain& window = start();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The fake desktop writes its desktop entry under this temporary data home, in applications/.
    // That is where the entry is read back below.
    desktop_.associationDataHome = data.path();
    window.mainMenu().mSetFileRealiaty->trigger();
    EXPECT_EQ(desktop_.registeredExecutables, QStringList{shell::currentExecutable()});
    const QByteArray entry = readAll(data.filePath("applications/org.lyalbum.lyalbum.desktop"));
    // The Exec line must hold the escaped path of the running program followed by %F, the form
    // that takes a list of files.
    EXPECT_TRUE(
        entry.contains(("Exec=" + shell::desktopExecArgument(shell::currentExecutable()) + " %F").toUtf8()))
        << entry.toStdString();
    ASSERT_FALSE(prompts_.messages().empty());
    EXPECT_EQ(prompts_.messages().back(),
              (FakePrompts::Entry{Kind::Information, shell::kAssociationDoneMessage, {}}));
}

TEST_F(MainWindowTest, AnInstalledProgramSaysThePackageHasSetTheAssociation) {
    ui::FrmMain& window = start();
    // When the entry already comes from an installed package (providedByPackage), the window shows
    // the installed message instead of the done message.
    shell::AssociationFiles installed;
    installed.desktopEntry = "/usr/share/applications/org.lyalbum.lyalbum.desktop";
    installed.providedByPackage = true;
    desktop_.registerAnswer = installed;
    window.mainMenu().mSetFileRealiaty->trigger();
    ASSERT_FALSE(prompts_.messages().empty());
    EXPECT_EQ(prompts_.messages().back(),
              (FakePrompts::Entry{Kind::Information, shell::kAssociationInstalledMessage, {}}));
}

TEST_F(MainWindowTest, AFailedAssociationShowsTheDesktopsReason) {
    ui::FrmMain& window = start();
    const QString reason = QStringLiteral("无法写入文件：/data/applications/org.lyalbum.lyalbum.desktop");
    // An Io error from registering: the critical message shown is the desktop's reason text,
    // unchanged. Registering was still tried with the current executable.
    desktop_.registerAnswer = Error{ErrorKind::Io, reason};
    window.mainMenu().mSetFileRealiaty->trigger();
    EXPECT_EQ(desktop_.registeredExecutables, QStringList{shell::currentExecutable()});
    ASSERT_FALSE(prompts_.messages().empty());
    EXPECT_EQ(prompts_.messages().back(), (FakePrompts::Entry{Kind::Critical, reason, {}}));
}

} // namespace
} // namespace lyalbum::test
