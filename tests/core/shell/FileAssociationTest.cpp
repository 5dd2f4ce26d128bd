// Registering album files with the desktop: what lands under the data folder, the commands run
// afterwards, and that a second run changes nothing.

#include "core/shell/FileAssociation.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace lyalbum::shell {
namespace {

// One recorded call to a desktop tool; the defaulted == lets whole call lists be compared with
// EXPECT_EQ.
struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// Plays the desktop's tools: records each call and says they are not installed.
struct CommandRecorder {
    std::vector<Command> calls;
    // The returned function captures this, so the recorder must outlive every use of the runner.
    CommandRunner runner() {
        return [this](const QString& program, const QStringList& arguments) {
            calls.push_back({program, arguments});
            // Reporting every tool as missing shows that registration still succeeds and returns
            // its result without them.
            return false;
        };
    }
};

// Maps each file's path, relative to root and including hidden files and subfolders, to its bytes,
// so two runs can be compared byte for byte and an empty map proves nothing was written.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(root).relativeFilePath(path)] = test::readAll(path);
    }
    return files;
}

// Key=value lines of the [Desktop Entry] group, values still escaped.
std::map<QString, QString> desktopKeys(const QByteArray& bytes) {
    std::map<QString, QString> keys;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        // The key ends at the first '=', so "a=b=c" gives key "a" and value "b=c"; eq > 0 skips
        // the group header, blank lines and lines that start with '='; a repeated key keeps its
        // last value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

// The reverse of desktopExecArgument: string-value escapes, then the Exec quoting rules.
QString unquoteExecArgument(const QString& value) {
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n'   ? QChar(u'\n')
                         : next == u't' ? QChar(u'\t')
                         : next == u'r' ? QChar(u'\r')
                                        : next;
        } else {
            unescaped += value[i];
        }
    }
    // Exec doubles a literal percent sign, so "%%" goes back to "%" whether or not the argument is
    // quoted.
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    // An argument without a leading quote needed no Exec quoting and is done after the two steps
    // above.
    if (!unescaped.startsWith(u'"'))
        return unescaped;
    EXPECT_TRUE(unescaped.endsWith(u'"')) << unescaped.toStdString();
    QString result;
    // Walks between the opening and closing quotes; a backslash is dropped and the character after
    // it taken as is. The on-disk text "/opt/a\\"b/lyalbum" in quotes becomes "/opt/a\"b/lyalbum"
    // in quotes after the first pass, then /opt/a"b/lyalbum here.
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == u'\\' && i + 2 < unescaped.size())
            ++i;
        result += unescaped[i];
    }
    return result;
}

// Reads a shipped resource from the source tree; LYALBUM_SOURCE_DIR is a string macro joined to
// the literal at compile time.
QByteArray sourceFile(const QString& relative) {
    return test::readAll(QStringLiteral(LYALBUM_SOURCE_DIR "/resources/desktop/") + relative);
}

// A shell-script stub that the owner may read, write and run, enough for the code under test to
// see an existing executable.
void makeExecutable(const QString& path) {
    test::writeAll(path, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class FileAssociationTest : public ::testing::Test {
protected:
    // Both temporary folders must exist before anything is written; the executable sits in its own
    // folder, apart from the data folder.
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(programDir.isValid());
        executable = programDir.filePath(QStringLiteral("lyalbum"));
        makeExecutable(executable);
    }

    // The program run from its build folder: not on the PATH, its folder not a data folder.
    DesktopFolders uninstalled() const { return {dataHome.path(), {dataHome.path()}, {"/nonexistent"}}; }

    // Serves as the data home and as the only data folder in uninstalled().
    QTemporaryDir dataHome;
    QTemporaryDir programDir;
    QString executable;
    CommandRecorder recorder;
};

TEST_F(FileAssociationTest, AnUninstalledProgramWritesThePackagesFilesUnderTheDataFolder) {
    // Comparisons below go through result-> because the call returns a result that carries either
    // the written paths or an error.
    const auto result = registerAlbumAssociation(executable, uninstalled(), recorder.runner());
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_FALSE(result->providedByPackage);
    const QString root = dataHome.path();

    // The MIME package is the installed one: one type, its description, icon and *.alb.
    EXPECT_EQ(result->mimePackage, root + "/mime/packages/org.lyalbum.lyalbum.xml");
    const QByteArray package = test::readAll(result->mimePackage);
    EXPECT_EQ(package, sourceFile("org.lyalbum.lyalbum.xml"));
    QXmlStreamReader xml(package);
    QString rootNamespace, type, chineseComment, glob, icon;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only start elements are read: the root's namespace, the type, the zh_CN comment (other
        // languages are skipped), the glob pattern and the icon name.
        if (xml.name() == u"mime-info")
            rootNamespace = xml.namespaceUri().toString();
        else if (xml.name() == u"mime-type")
            type = xml.attributes().value("type").toString();
        else if (xml.name() == u"comment" && xml.attributes().value("xml:lang") == u"zh_CN")
            chineseComment = xml.readElementText();
        else if (xml.name() == u"glob")
            glob = xml.attributes().value("pattern").toString();
        else if (xml.name() == u"icon")
            icon = xml.attributes().value("name").toString();
    }
    // Checked after the loop, since a parse error also ends it early and would leave the fields
    // empty.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rootNamespace, "http://www.freedesktop.org/standards/shared-mime-info");
    EXPECT_EQ(type, "application/x-lyalbum-album");
    EXPECT_EQ(chineseComment, "岚影音乐电子相册.alb");
    EXPECT_EQ(glob, "*.alb");
    EXPECT_EQ(icon, "org.lyalbum.lyalbum");

    // The desktop entry is the installed one but for Exec, which names this executable.
    EXPECT_EQ(result->desktopEntry, root + "/applications/org.lyalbum.lyalbum.desktop");
    const QByteArray entry = test::readAll(result->desktopEntry);
    ASSERT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    auto keys = desktopKeys(entry);
    // The absolute path of this executable plus %F, the field code for a list of files.
    EXPECT_EQ(keys["Exec"], executable + " %F");
    // Albums first; photos and songs are offered under "Open With" too.
    EXPECT_TRUE(keys["MimeType"].startsWith(u"application/x-lyalbum-album;"))
        << keys["MimeType"].toStdString();
    for (const char* opened : {"image/jpeg;", "audio/mpeg;"})
        EXPECT_TRUE(keys["MimeType"].contains(QLatin1String(opened))) << opened;
    EXPECT_EQ(keys["Icon"], "org.lyalbum.lyalbum");
    EXPECT_EQ(keys["Name[zh_CN]"], "岚影音乐电子相册");
    // Removing Exec from both maps and comparing the rest proves that Exec is the only key that
    // differs from the shipped entry.
    auto installedKeys = desktopKeys(sourceFile("org.lyalbum.lyalbum.desktop"));
    EXPECT_EQ(installedKeys["Exec"], "lyalbum %F");
    installedKeys.erase("Exec");
    keys.erase("Exec");
    EXPECT_EQ(keys, installedKeys);

    // The installed icons at every size, each a real picture of that size.
    const QList<int> sizes{16, 24, 32, 48, 64, 128, 256};
    ASSERT_EQ(result->icons.size(), sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        const QString path =
            QStringLiteral("%1/icons/hicolor/%2x%2/apps/org.lyalbum.lyalbum.png").arg(root).arg(size);
        EXPECT_EQ(result->icons[i], path);
        // Loading through QImage proves each file decodes as a picture of exactly that size.
        EXPECT_EQ(QImage(path).size(), QSize(size, size)) << path.toStdString();
        EXPECT_EQ(test::readAll(path), sourceFile(QStringLiteral("icons/%1.png").arg(size))) << size;
    }

    // Then the desktop's tools, with argument lists.
    const std::vector<Command> expected{
        {"update-mime-database", {root + "/mime"}},
        {"update-desktop-database", {root + "/applications"}},
        {"xdg-mime", {"default", "org.lyalbum.lyalbum.desktop", "application/x-lyalbum-album"}},
    };
    // The order counts: the MIME database and desktop database are updated before the default
    // application is set.
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(FileAssociationTest, RunningTwiceWritesTheSameFiles) {
    // The same recorder collects the tool calls of both runs.
    ASSERT_TRUE(registerAlbumAssociation(executable, uninstalled(), recorder.runner()).ok());
    const auto first = snapshot(dataHome.path());
    ASSERT_TRUE(registerAlbumAssociation(executable, uninstalled(), recorder.runner()).ok());
    EXPECT_EQ(snapshot(dataHome.path()), first);
    // Three calls per run; std::equal compares the first three with the next three, so the second
    // run repeats the first exactly.
    ASSERT_EQ(recorder.calls.size(), 6u);
    EXPECT_TRUE(std::equal(recorder.calls.begin(), recorder.calls.begin() + 3, recorder.calls.begin() + 3));
}

// Files of the same name that are not ours stay.
TEST_F(FileAssociationTest, RemovesOnlyTheFilesOlderVersionsWroteUnderOtherNames) {
    // Files under the old names that declare the album type are expected to be removed.
    const QString oldEntry = dataHome.filePath("applications/lyalbum.desktop");
    const QString oldPackage = dataHome.filePath("mime/packages/lyalbum-album.xml");
    test::writeAll(oldEntry,
                   "[Desktop Entry]\nExec=/old/lyalbum %f\nMimeType=application/x-lyalbum-album;\n");
    test::writeAll(oldPackage, "<mime-type type=\"application/x-lyalbum-album\"/>");
    ASSERT_TRUE(registerAlbumAssociation(executable, uninstalled(), recorder.runner()).ok());
    EXPECT_FALSE(QFile::exists(oldEntry));
    EXPECT_FALSE(QFile::exists(oldPackage));

    // The same old name with content that names another program and no album type must survive a
    // later run.
    const QByteArray foreign = "[Desktop Entry]\nExec=someone-elses-lyalbum %f\n";
    test::writeAll(oldEntry, foreign);
    ASSERT_TRUE(registerAlbumAssociation(executable, uninstalled(), recorder.runner()).ok());
    EXPECT_EQ(test::readAll(oldEntry), foreign);
}

TEST_F(FileAssociationTest, RefusesAMissingExecutableAndWritesNothing) {
    // The executable path does not exist, so the call must fail as invalid input before writing a
    // file or running a tool.
    const auto result =
        registerAlbumAssociation(programDir.filePath("gone"), uninstalled(), recorder.runner());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput);
    EXPECT_FALSE(result.error().message.isEmpty());
    EXPECT_TRUE(snapshot(dataHome.path()).empty());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(FileAssociationTest, AnUnwritableDataFolderIsReportedByName) {
    // A plain file where the applications folder should be: no rights needed, works as root too.
    test::writeAll(dataHome.filePath("applications"), "not a folder");
    const auto result = registerAlbumAssociation(executable, uninstalled(), recorder.runner());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    // The message must name the file that could not be written.
    EXPECT_TRUE(result.error().message.contains("org.lyalbum.lyalbum.desktop"))
        << result.error().message.toStdString();
    // No tool runs after a failed write.
    EXPECT_TRUE(recorder.calls.empty());
}

// A prefix as cmake --install or the package lays it out: <prefix>/bin/lyalbum and its share/.
struct InstalledLayout {
    // Builds the smallest installed prefix: the executable, the shipped entry and MIME package,
    // and the icon at one size only, 48.
    InstalledLayout() {
        makeExecutable(executable);
        test::writeAll(share + "/applications/org.lyalbum.lyalbum.desktop",
                       sourceFile("org.lyalbum.lyalbum.desktop"));
        test::writeAll(share + "/mime/packages/org.lyalbum.lyalbum.xml",
                       sourceFile("org.lyalbum.lyalbum.xml"));
        test::writeAll(share + "/icons/hicolor/48x48/apps/org.lyalbum.lyalbum.png",
                       sourceFile("icons/48.png"));
    }
    DesktopFolders session() const {
        // The data home, then data folders with the prefix's share between it and /usr/share, and
        // a PATH whose first folder does not exist, so bin is found second.
        return {dataHome, {dataHome, share, "/usr/share"}, {"/nonexistent", bin}};
    }

    // Must be declared first: members are initialised in declaration order, and the members below
    // call root.filePath.
    QTemporaryDir root;
    const QString prefix = root.filePath("usr");
    const QString bin = prefix + "/bin";
    const QString share = prefix + "/share";
    const QString executable = bin + "/lyalbum";
    const QString dataHome = root.filePath("home/.local/share");
};

// Mixing the layout into the fixture lets tests use executable, share and session() directly.
class InstalledProgram : public ::testing::Test, public InstalledLayout {
protected:
    CommandRecorder recorder;
};

TEST(InstalledLayoutTest, IsRecognisedOnlyWhereTheDesktopFindsItAndItsFiles) {
    struct Case {
        const char* what;
        // Each case changes the layout, the folders or the executable path before the check.
        std::function<void(InstalledLayout&, DesktopFolders&, QString&)> change;
        bool installed;
    };
    const std::vector<Case> cases{
        {"as installed", [](auto&, auto&, auto&) {}, true},
        {"its share folder is not read by the desktop",
         [](auto&, DesktopFolders& f, auto&) {
             // Drops the prefix's share from the folders the desktop reads.
             f.dataFolders = {f.dataHome, "/usr/share"};
         },
         false},
        {"its folder is not on the PATH",
         [](auto&, DesktopFolders& f, auto&) { f.pathFolders = {"/nonexistent"}; }, false},
        {"another lyalbum comes first on the PATH",
         [](InstalledLayout& l, DesktopFolders& f, auto&) {
             // A second lyalbum in a folder placed before bin, so a PATH lookup of "lyalbum" stops
             // there first.
             const QString other = l.root.filePath("other");
             makeExecutable(other + "/lyalbum");
             f.pathFolders.prepend(other);
         },
         false},
        {"the program was renamed",
         [](InstalledLayout& l, auto&, QString& exe) {
             // The entry's Exec names "lyalbum", which no longer reaches this executable.
             exe = l.bin + "/lyalbum-copy";
             makeExecutable(exe);
         },
         false},
        {"the desktop entry is missing",
         [](InstalledLayout& l, auto&, auto&) {
             QFile::remove(l.share + "/applications/org.lyalbum.lyalbum.desktop");
         },
         false},
    };
    for (const Case& c : cases) {
        // A fresh layout per case, so one case's change never reaches the next.
        InstalledLayout layout;
        ASSERT_TRUE(layout.root.isValid());
        DesktopFolders folders = layout.session();
        QString exe = layout.executable;
        c.change(layout, folders, exe);
        // Gives the installed files when the program counts as installed, nothing otherwise.
        const auto installed = installedAssociation(exe, folders);
        EXPECT_EQ(installed.has_value(), c.installed) << c.what;
        if (installed) {
            EXPECT_EQ(installed->desktopEntry, layout.share + "/applications/org.lyalbum.lyalbum.desktop");
            EXPECT_EQ(installed->mimePackage, layout.share + "/mime/packages/org.lyalbum.lyalbum.xml");
            // Only the 48 icon was laid out, so only it is reported.
            EXPECT_EQ(installed->icons,
                      QStringList{layout.share + "/icons/hicolor/48x48/apps/org.lyalbum.lyalbum.png"});
        }
    }
}

TEST_F(InstalledProgram, WritesNothingThePackageProvides) {
    // Nothing is written under the data home; only the default application is set, since the
    // package's files are already in place.
    const auto result = registerAlbumAssociation(executable, session(), recorder.runner());
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_TRUE(result->providedByPackage);
    EXPECT_EQ(result->desktopEntry, share + "/applications/org.lyalbum.lyalbum.desktop");
    EXPECT_TRUE(snapshot(dataHome).empty());
    const std::vector<Command> expected{
        {"xdg-mime", {"default", "org.lyalbum.lyalbum.desktop", "application/x-lyalbum-album"}}};
    EXPECT_EQ(recorder.calls, expected);
}

// An uninstalled run's entry of the same id would hide the package's and start the other program.
TEST_F(InstalledProgram, RemovesTheEntryAnUninstalledRunLeftAndNothingElse) {
    const QString shadow = dataHome + "/applications/org.lyalbum.lyalbum.desktop";
    // An entry with the package's id in the data home, built for another executable, takes
    // precedence over the one under share.
    test::writeAll(shadow, albumDesktopEntry("/home/me/lyalbum/build/src/app/lyalbum"));
    test::writeAll(dataHome + "/applications/other.desktop", "[Desktop Entry]\n");
    const auto result = registerAlbumAssociation(executable, session(), recorder.runner());
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_TRUE(result->providedByPackage);
    EXPECT_FALSE(QFile::exists(shadow));
    // The one file left is other.desktop: only the shadowing entry is removed.
    EXPECT_EQ(snapshot(dataHome).size(), 1u);
    // The applications folder changed, so its database is refreshed; the MIME database is not,
    // since no package was touched.
    const std::vector<Command> expected{
        {"update-desktop-database", {dataHome + "/applications"}},
        {"xdg-mime", {"default", "org.lyalbum.lyalbum.desktop", "application/x-lyalbum-album"}}};
    EXPECT_EQ(recorder.calls, expected);
}

// Installed into the user's own data folder (--prefix ~/.local): the entry there is the package's.
TEST_F(InstalledProgram, KeepsItsOwnEntryWhenInstalledIntoTheUsersDataFolder) {
    DesktopFolders folders = session();
    // The data home is the prefix's own share, so the entry found there belongs to the package.
    folders.dataHome = share;
    const auto before = snapshot(share);
    const auto result = registerAlbumAssociation(executable, folders, recorder.runner());
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_TRUE(result->providedByPackage);
    // Nothing under share was rewritten or removed.
    EXPECT_EQ(snapshot(share), before);
}

TEST(DesktopExecArgumentTest, QuotesAndEscapesWhatTheDesktopRulesReserve) {
    struct Case {
        QString path;
        QString expected;
    };
    // A plain path and one with non-ASCII letters pass unchanged; a blank forces quotes; "%" is
    // doubled whether quoted or not. A quote, $, ` or backslash is escaped with a backslash inside
    // quotes, and each backslash is then doubled again by the string escapes, so a\b becomes four
    // backslashes on disk.
    const std::vector<Case> cases{
        {"/usr/bin/lyalbum", "/usr/bin/lyalbum"},
        {"/opt/my apps/lyalbum", "\"/opt/my apps/lyalbum\""},
        {"/opt/100%/lyalbum", "/opt/100%%/lyalbum"},
        {"/opt/相册/lyalbum", "/opt/相册/lyalbum"},
        {"/opt/a\"b/lyalbum", "\"/opt/a\\\\\"b/lyalbum\""},
        {"/opt/a$b`c/lyalbum", "\"/opt/a\\\\$b\\\\`c/lyalbum\""},
        {"/opt/a\\b/lyalbum", "\"/opt/a\\\\\\\\b/lyalbum\""},
    };
    for (const Case& c : cases) {
        const QString argument = desktopExecArgument(c.path);
        EXPECT_EQ(argument, c.expected) << c.path.toStdString();
        // Undoing the quoting must give back the original path.
        EXPECT_EQ(unquoteExecArgument(argument), c.path) << c.path.toStdString();
    }
    // Odd but possible: every reserved character at once still comes back whole.
    const QString odd = "/tmp/x y\t'(a)&b|c;d<e>f~g*h?i#j\nk\\l\"m`n$o%p";
    // The tab and newline go through the string escapes as \t and \n; the other characters force
    // quoting.
    EXPECT_EQ(unquoteExecArgument(desktopExecArgument(odd)), odd);
}

} // namespace
} // namespace lyalbum::shell
