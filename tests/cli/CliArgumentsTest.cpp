/*
 * Checks how the command-line tool reads its arguments: option values that begin with a dash, help
 * and version, the double dash that ends the options, the names edit refuses for a member, and
 * that every command the help lists appears in the manual page and the README. OneMember makes a
 * one-photo album when constructed. listed() returns that album's listing, so tests compare it
 * before and after each call.
 */
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum::test;

namespace {

struct OneMember {
    QTemporaryDir dir;
    QString album = dir.filePath(QStringLiteral("a.alb"));
    QString photo = dir.filePath(QStringLiteral("海边.jpg"));
    OneMember() {
        writeAll(photo, patternBytes(200, 1));
        EXPECT_EQ(runCli({"make", "-o", album, photo}).exitCode, 0);
    }
    QString listed() const { return QString::fromUtf8(runCli({"list", album}).out); }
};

} // namespace

TEST(CliArguments, ValuesMayBeginWithADashAndHelpIsOnlyAnOption) {
    OneMember files;
    // "-h" after --note is read as the note's value, not as a request for help.
    const CliRun note = runCli({"edit", files.album, "1", "--note", "-h"});
    EXPECT_EQ(note.exitCode, 0) << note.err.toStdString();
    EXPECT_EQ(files.listed(), QStringLiteral("1\t200\t海边.jpg\t-h\n"));
    // Here "--" is the value of --note, and 1 after it is still read as the ordinal.
    const CliRun dashes = runCli({"edit", files.album, "--note", "--", "1"});
    EXPECT_EQ(dashes.exitCode, 0) << dashes.err.toStdString();
    EXPECT_EQ(files.listed(), QStringLiteral("1\t200\t海边.jpg\t--\n"));

    // -h or --help anywhere prints help with exit 0 and changes nothing, lrc included.
    for (const QStringList& args :
         {QStringList{"edit", files.album, "1", "-h"}, QStringList{"list", "--help", files.album},
          QStringList{"lrc", "x.lrc", "--help"}}) {
        const CliRun help = runCli(args);
        EXPECT_EQ(help.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(help.out.contains("lyalbum-cli")) << args.join(' ').toStdString();
    }
    EXPECT_EQ(files.listed(), QStringLiteral("1\t200\t海边.jpg\t--\n")) << "help changes nothing";

    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version output is exactly one line: "lyalbum-cli" and three dot-separated numbers.
    EXPECT_TRUE(QRegularExpression("^lyalbum-cli \\d+\\.\\d+\\.\\d+\\n$")
                    .match(QString::fromUtf8(version.out))
                    .hasMatch())
        << version.out.toStdString();
}

TEST(CliArguments, TwoDashesEndTheOptions) {
    QTemporaryDir dir;
    const QString dashed = QStringLiteral("-x.jpg");
    writeAll(dir.filePath(dashed), patternBytes(100, 2));
    const QString album = dir.filePath("a.alb");
    // Run in the folder, so that the file's argument begins with the dash.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const CliRun unknown = runCli({"make", "-o", album, dashed});
    const CliRun made = runCli({"make", "-o", album, "--", dashed});
    QDir::setCurrent(here);
    EXPECT_EQ(unknown.exitCode, 1);
    // Without "--" the name is taken for an unknown option, and the error mentions "--".
    EXPECT_TRUE(unknown.err.contains("--")) << unknown.err.toStdString();
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(runCli({"list", album}).out), QStringLiteral("1\t100\t-x.jpg\t\n"));
    EXPECT_EQ(runCli({"lrc", "--at", "-5", "x.lrc"}).exitCode, 1) << "a negative value is read, then refused";
}

// A name passes only with the exact extension .jpg, a stem that is not blank, and no slash or
// control character. "..jpg" and a name with an inner space are accepted.
TEST(CliArguments, EditRefusesTheNamesTheRenameDialogRefuses) {
    OneMember files;
    const struct {
        const char* name;
        int exitCode;
    } cases[] = {
        {"a/b.jpg", 1},   {"../../x.jpg", 1}, {"新名字.png", 1}, {"新名字", 1},      {" .jpg", 1},
        {"a\x1b.jpg", 1}, {"新名字.JPG", 1},  {"..jpg", 0},      {"新 名字.jpg", 0},
    };
    for (const auto& c : cases) {
        const QString before = files.listed();
        const CliRun run = runCli({"edit", files.album, "1", "--name", QString::fromUtf8(c.name)});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_EQ(run.err.count('\n'), 1) << c.name;
            EXPECT_EQ(files.listed(), before) << c.name;
        } else {
            EXPECT_TRUE(files.listed().contains(u'\t' + QString::fromUtf8(c.name) + u'\t')) << c.name;
        }
    }
}

TEST(CliArguments, TheManualPageAndTheReadmeNameEveryCommand) {
    QSet<QString> commands;
    // Matches usage lines made of two spaces, "lyalbum-cli", the command and a space, and captures
    // the command.
    const QRegularExpression usageLine(QStringLiteral("^  lyalbum-cli ([a-z0-9]+) "));
    for (const QString& line : QString::fromUtf8(runCli({"--help"}).out).split(u'\n')) {
        if (const auto match = usageLine.match(line); match.hasMatch())
            commands.insert(match.captured(1));
    }
    ASSERT_GE(commands.size(), 8) << "make, list, extract, edit, verify, resize, lrc, id3";
    const QString source = QStringLiteral(LYALBUM_SOURCE_DIR);
    const QString manual = QString::fromUtf8(readAll(source + "/resources/desktop/lyalbum-cli.1"));
    const QString readme = QString::fromUtf8(readAll(source + "/README.md"));
    for (const QString& command : commands) {
        // The manual needs both a bold usage line and a bold heading for each command, and the
        // README a usage line followed by a space.
        EXPECT_TRUE(manual.contains(".B lyalbum-cli " + command)) << command.toStdString();
        EXPECT_TRUE(manual.contains(".B " + command + "\n")) << command.toStdString() << " described";
        EXPECT_TRUE(readme.contains("lyalbum-cli " + command + " ")) << command.toStdString();
    }
}
