/*
 * Drives the command-line tool as a child process through edge cases: control characters in
 * listings and error lines, refusals that must come before any write, the rules for password text,
 * write failures under a file-size limit, scaled photos of password albums, and interrupted
 * extractions. Each test builds its inputs in a QTemporaryDir, runs the tool through runCli or a
 * QProcess, then checks exit codes, output bytes and which files are left. The extraction tests
 * rely on the tool's temporary files being dot-named `.lyalbum-*.part`, with the writing process's
 * pid after the prefix. The signal tests also need the child's pid read while it still runs.
 */
#include "AlbumMaking.h"
#include "TestSupport.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"
#include "core/album/ListScrambler.h"
#include "core/album/SecureBytes.h"
#include "core/common/FileErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Fixture holding a temporary folder and a 300-byte photo already written in it; `path` is only a
// name until a test makes the album there. The members initialise in declaration order, so `dir`
// exists before `path` and `photo` are taken from it.
struct Files {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("相册.alb"));
    QString photo = dir.filePath(QStringLiteral("海边.jpg"));
    Files() { writeAll(photo, patternBytes(300, 1)); }
};

// A plain album whose only member line holds text the writer would never store.
void plantMemberLine(const QString& path, const QByteArray& plainLine) {
    // value() assumes the album just made reads back without error.
    const album::AlbumIndex index = album::readAlbumIndex(path).value();
    // The list record needs every length, the cover's first and then each member's in stored
    // order, so the member data keeps its place.
    QList<qint64> lengths{index.coverLength};
    for (const album::Member& m : index.members)
        lengths.append(m.length);
    const QByteArray bytes = readAll(path);
    // A single list entry holding plainLine exactly as given, with none of the checks the writer
    // applies.
    const QByteArray record = album::buildListRecord(lengths, 1, {}, {album::encodeNumberList(plainLine)});
    // Keeps the first listRecordPosition - 1 bytes unchanged, then appends the new record and a
    // trailer pointing back at the same position. The member bytes before the old record therefore
    // stay where they were.
    writeAll(path, bytes.left(index.listRecordPosition - 1) + record +
                       album::buildTrailer(index.listRecordPosition));
}

} // namespace

// The planted text holds an ESC colour sequence, CR LF, a tab, BEL, a backslash and a trailing
// ESC. The listing must show each as a visible escape while the real tabs between fields stay.
TEST(AlbumCliOutput, ControlCharactersAreEscapedInEveryLine) {
    Files files;
    ASSERT_EQ(runCli({"make", "-o", files.path, files.photo}).exitCode, 0);
    plantMemberLine(files.path, "1`\x1b[31mred\r\nfake\t\x07\\.txt`note\x1b");
    const CliRun listed = runCli({"list", files.path});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // Traced: the planted "1`name`note" becomes ordinal 1, size 300 from the kept length, the
    // escaped name and the escaped note. The backslash is doubled so it cannot be mistaken for an
    // escape.
    EXPECT_EQ(listed.out, QByteArray("1\t300\t\\x1b[31mred\\r\\nfake\\t\\x07\\\\.txt\tnote\\x1b\n"));

    // An unknown command carrying an OSC title sequence and a right-to-left override must be
    // echoed with both escaped, so no raw ESC reaches standard error.
    const CliRun wrong = runCli({QString::fromUtf8("explode\x1b]0;title\x07\xe2\x80\xae")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_FALSE(wrong.err.contains('\x1b'));
    EXPECT_TRUE(wrong.err.contains("explode\\x1b]0;title\\x07\\u202e")) << wrong.err.toStdString();

    // The general help must name every password, size, note and name option, show the escape
    // notation and include the Chinese word checked for.
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"--password-stdin", "--new-password-stdin", "--remove-password", "--max-size",
                             "--note", "--name", "\\x1b", "密码"})
        EXPECT_TRUE(help.out.contains(word)) << word;
}

TEST(AlbumCliOutput, EveryCommandHasHelp) {
    // Each subcommand's own help exits 0 and begins with "lyalbum-cli " and that command's name.
    for (const char* command : {"make", "list", "extract", "edit", "verify", "resize"}) {
        const CliRun run = runCli({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QByteArray(QByteArray("lyalbum-cli ") + command))) << command;
    }
}

// Every refusal here must come before the album or any target is touched. The album is compared
// byte for byte, and refused targets are checked not to exist.
TEST(AlbumCliArguments, RefusedBeforeAnythingIsWritten) {
    Files files;
    ASSERT_EQ(runCli({"make", "-o", files.path, files.photo}).exitCode, 0);
    const QByteArray before = readAll(files.path);

    // An edit with an ordinal but no change to apply exits 1 with its message and leaves the album
    // unchanged.
    const CliRun nothing = runCli({"edit", files.path, "1"});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(nothing.err).contains(QStringLiteral("没有要修改的内容")));
    EXPECT_EQ(readAll(files.path), before);

    // Ordinal 99 is past the album's one member, so the target folder is never created.
    const CliRun past = runCli({"extract", files.path, files.dir.filePath("new"), "99"});
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(files.dir.filePath("new")));

    // A maximum of 4 is refused and 5 accepted, which makes 5 the smallest --max-size taken.
    EXPECT_EQ(runCli({"make", "-o", files.dir.filePath("s.alb"), "--max-size", "4", files.photo}).exitCode,
              1);
    EXPECT_EQ(runCli({"make", "-o", files.dir.filePath("s.alb"), "--max-size", "5", files.photo}).exitCode,
              0);

    // A missing input file gives exit 4, the same code as the write failures below, and leaves no
    // partial album.
    const CliRun missing =
        runCli({"make", "-o", files.dir.filePath("m.alb"), files.dir.filePath("gone.jpg")});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_FALSE(QFileInfo::exists(files.dir.filePath("m.alb")));
    const CliRun noAlbum = runCli({"list", files.dir.filePath("gone.alb")});
    EXPECT_EQ(noAlbum.exitCode, 4);
    EXPECT_TRUE(QString::fromUtf8(noAlbum.err).contains(QStringLiteral("文件或文件夹不存在")))
        << noAlbum.err.toStdString();

    // Verify of a plain album with no password still exits 0, and its output carries the note
    // checked for here.
    const CliRun plain = runCli({"verify", files.path});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(plain.out).contains(QStringLiteral("仅检查了结构")))
        << plain.out.toStdString();
}

TEST(AlbumCliPasswords, TextOnlyAndTheSameInEveryForm) {
    Files files;
    // Password text must be valid UTF-8 with no NUL byte; both bad forms exit 1 before any album
    // is created.
    EXPECT_EQ(runCli({"make", "-o", files.path, "--password-stdin", files.photo}, "a\xff\xfe\n").exitCode, 1);
    EXPECT_EQ(
        runCli({"make", "-o", files.path, "--password-stdin", files.photo}, QByteArray("a\0b\n", 4)).exitCode,
        1);
    EXPECT_FALSE(QFileInfo::exists(files.path));

    // Made with "é" composed, opened with "e" and a combining accent.
    ASSERT_EQ(runCli({"make", "-o", files.path, "--password-stdin", files.photo}, "caf\xc3\xa9\n").exitCode,
              0);
    const CliRun listed = runCli({"list", "--password-stdin", files.path}, "cafe\xcc\x81\n");
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The window's passwords go through the same normalisation.
    EXPECT_TRUE(album::SecureBytes::fromText(QString::fromUtf8("cafe\xcc\x81")) ==
                album::SecureBytes::copyOf("caf\xc3\xa9"));
}

TEST(AlbumCliWriteFailures, TheCauseIsNamedAndTheProcessSurvives) {
    // Each errno in the table must map to its fixed message from fileErrorCause.
    const struct {
        int code;
        const char* words;
    } causes[] = {{ENOSPC, "磁盘已满"}, {EFBIG, "文件太大"}, {EACCES, "没有权限"}, {EROFS, "磁盘是只读的"}};
    for (const auto& c : causes)
        EXPECT_EQ(fileErrorCause(c.code), QString::fromUtf8(c.words));

    Files files;
    // The 200000-byte photo cannot fit under the 100000-byte limit set below, so writing the album
    // must fail part-way.
    writeAll(files.photo, patternBytes(200000, 1));
    for (const bool withPassword : {false, true}) {
        const QString target = files.dir.filePath(withPassword ? "p.alb" : "a.alb");
        QStringList args{"make", "-o", target, files.photo};
        // insert(1, ...) places the option straight after the command name.
        if (withPassword)
            args.insert(1, "--password-stdin");
        CliRun made;
        {
            const ScopedFileSizeLimit limit(100000);
            // Dispositions set to ignore survive exec, so the default is restored only while the
            // child is started.
            std::signal(SIGXFSZ, SIG_DFL); // the child must ignore the signal itself
            made = runCli(args, "pw\n");
            // Back to ignoring it in the test process, which still runs under the limit until the
            // scope ends.
            std::signal(SIGXFSZ, SIG_IGN);
        }
        // Both the plain and the password path must exit 4, name the size cause and leave no album
        // behind.
        EXPECT_EQ(made.exitCode, 4) << withPassword << made.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(made.err).contains(QStringLiteral("文件太大")))
            << made.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // The one file left is the photo, so neither album nor any partial file survived.
    EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
}

TEST(AlbumCliScaling, APasswordAlbumsScaledPhotosNeverLandInTheTemporaryFolder) {
    QTemporaryDir dir;
    QImage big(1200, 900, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(dir.filePath("big.jpg"), "JPEG"));
    const QString temporary = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The child's temporary location is an empty folder of the test's own, so anything the tool
    // stores there shows up in it.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const CliRun made = runCli({"make", "-o", dir.filePath("p.alb"), "--password-stdin", "--max-size", "300",
                                dir.filePath("big.jpg")},
                               "pw\n");
    // Restored at once for later tests; if TMPDIR was unset, it comes back set to an empty value.
    qputenv("TMPDIR", oldTmp);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // Hidden entries count too, because the tool's temporary names begin with a dot.
    EXPECT_TRUE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    ASSERT_EQ(
        runCli({"extract", "--password-stdin", dir.filePath("p.alb"), dir.filePath("out")}, "pw\n").exitCode,
        0);
    // 1200×900 brought to a longest side of 300 gives 300×225, keeping 4:3. Extracting all members
    // nests them under out/<album file name>/.
    EXPECT_EQ(QImage(dir.filePath("out/p.alb/big.jpg")).size(), QSize(300, 225));
}

TEST(AlbumCliOutput, TheHelpSaysWhereExtractPutsTheMembers) {
    // Every member goes into a folder named after the album inside DIR, as in the window.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"extract", "--help"}}) {
        const CliRun help = runCli(args);
        EXPECT_EQ(help.exitCode, 0);
        const QString text = QString::fromUtf8(help.out);
        EXPECT_TRUE(text.contains(QStringLiteral("文件夹/相册文件名/"))) << args.join(' ').toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("抽出所有"))) << args.join(' ').toStdString();
    }
}

namespace {

// Hidden is needed because these names begin with a dot; a folder that does not exist yet gives an
// empty list.
QStringList temporariesIn(const QString& folder) {
    return QDir(folder).entryList({".lyalbum-*.part"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Sends the running process `signal` once `ready()` holds, looking every 0.2 ms; false when it
// ended before.
bool interruptWhen(const QProcess& process, pid_t pid, const std::function<bool()>& ready, int signal) {
    QElapsedTimer waited;
    waited.start();
    // Stops polling after 60 seconds or as soon as the child stops running, and returns false in
    // both cases.
    while (process.state() == QProcess::Running && waited.elapsed() < 60000) {
        if (ready()) {
            ::kill(pid, signal);
            return true;
        }
        QThread::usleep(200);
    }
    return false;
}

} // namespace

TEST(AlbumCliExtract, AnEndedExtractionLeavesNoTemporaryFileAndStaleOnesAreRemoved) {
    QTemporaryDir dir;
    QList<MemberBytes> members;
    // Six members of 24 MiB each (24 << 20 bytes) make the extraction last long enough to catch a
    // temporary file in place.
    for (int m = 0; m < 6; ++m)
        members.append({QStringLiteral("电影%1.bin").arg(m), {}, patternBytes(24 << 20, m)});
    const QString album = makeAlbumOfBytes(dir.path(), QStringLiteral("大.alb"), members);
    const QString target = dir.filePath("出来");
    // Extracting the whole album writes into target/<album file name>.
    const QString folder = target + "/大.alb";

    // Ended by a signal while it writes: what it was writing goes with it.
    QProcess cli;
    cli.start(QStringLiteral(LYALBUM_CLI_PATH), {"extract", album, target});
    ASSERT_TRUE(cli.waitForStarted());
    // Taken now: a process that has ended answers 0, and kill(0) would end this whole group.
    const auto pid = static_cast<pid_t>(cli.processId());
    ASSERT_GT(pid, 0);
    // SIGTERM goes out as soon as a temporary file appears; if the child finishes first, the test
    // is skipped rather than failed.
    if (!interruptWhen(
            cli, pid, [&] { return !temporariesIn(folder).isEmpty(); }, SIGTERM))
        GTEST_SKIP() << "the extraction ended before it could be interrupted";
    ASSERT_TRUE(cli.waitForFinished(60000));
    // QProcess reports an end by signal as CrashExit. Even so, the temporary file must be gone.
    EXPECT_EQ(cli.exitStatus(), QProcess::CrashExit) << "ended by the signal, as it asked";
    EXPECT_TRUE(temporariesIn(folder).isEmpty()) << temporariesIn(folder).join(", ").toStdString();

    // One of a process that has ended since is removed by the next extraction; one of a process
    // still running is not.
    QProcess gone;
    // A child that exits at once leaves a pid that no longer runs, which gives a stale temporary
    // name.
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString stale = QStringLiteral(".lyalbum-%1-0.part").arg(deadPid);
    // The test process's own pid is running, so a file carrying it must survive the next
    // extraction.
    const QString live = QStringLiteral(".lyalbum-%1-7.part").arg(QCoreApplication::applicationPid());
    writeAll(folder + "/" + stale, "half");
    writeAll(folder + "/" + live, "being written");
    ASSERT_EQ(runCli({"extract", album, target}).exitCode, 0);
    // Only the live file remains: the stale one was removed, and the run left none of its own.
    EXPECT_EQ(temporariesIn(folder), QStringList{live});
}

TEST(AlbumCliExtract, MembersTakeTheirNamesOnlyOnceAllAreWritten) {
    // Small members first, then a large one: written one after the other, a small one would be in
    // place long before the large one is written.
    QTemporaryDir dir;
    QList<MemberBytes> members;
    for (int m = 0; m < 8; ++m)
        members.append({QStringLiteral("照片%1.jpg").arg(m), {}, patternBytes(4096, m)});
    // 32 MiB (32 << 20 bytes) last, so the small members are finished long before this one.
    members.append({QStringLiteral("歌.mp3"), {}, patternBytes(32 << 20, 8)});
    const QString album = makeAlbumOfBytes(dir.path(), QStringLiteral("断.alb"), members);
    const QString target = dir.filePath("出来");
    const QString folder = target + "/断.alb";

    // Killed the moment a member has its name.
    QProcess cli;
    cli.start(QStringLiteral(LYALBUM_CLI_PATH), {"extract", album, target});
    ASSERT_TRUE(cli.waitForStarted());
    // Taken now: a process that has ended answers 0, and kill(0) would end this whole group.
    const auto pid = static_cast<pid_t>(cli.processId());
    ASSERT_GT(pid, 0);
    // SIGKILL cannot be caught, and it goes out the moment any non-hidden file appears. The result
    // of interruptWhen is ignored because the checks below hold whether or not the child ended
    // first.
    interruptWhen(
        cli, pid, [&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); }, SIGKILL);
    ASSERT_TRUE(cli.waitForFinished(60000));

    // By then every member was written whole, under its name or still under a temporary one.
    const QDir written(folder, {}, QDir::Name, QDir::Files | QDir::Hidden | QDir::System);
    qint64 total = 0;
    for (const QFileInfo& file : written.entryInfoList())
        total += file.size();
    // Nine files totalling 8 × 4096 + 33554432 = 33587200 bytes: every member is present and none
    // is cut short.
    EXPECT_EQ(written.count(), members.size()) << written.entryList().join(", ").toStdString();
    EXPECT_EQ(total, 8 * 4096 + (32 << 20));
    // Each visible name must belong to a member and hold exactly that member's bytes.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const auto member = std::find_if(members.begin(), members.end(),
                                         [&](const MemberBytes& m) { return m.name == name; });
        ASSERT_NE(member, members.end()) << name.toStdString();
        EXPECT_EQ(readAll(folder + "/" + name), member->bytes) << name.toStdString();
    }

    // The next extraction puts all of them in place and removes what the ended one left.
    ASSERT_EQ(runCli({"extract", album, target}).exitCode, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), members.size());
    EXPECT_TRUE(temporariesIn(folder).isEmpty()) << temporariesIn(folder).join(", ").toStdString();
}
