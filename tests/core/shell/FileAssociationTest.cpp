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

#include <map>
#include <vector>

namespace lyalbum::shell {
namespace {

struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// Plays the desktop's tools: records each call and says they are not installed.
struct CommandRecorder {
    std::vector<Command> calls;
    CommandRunner runner() {
        return [this](const QString& program, const QStringList& arguments) {
            calls.push_back({program, arguments});
            return false;
        };
    }
};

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
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!unescaped.startsWith(u'"'))
        return unescaped;
    EXPECT_TRUE(unescaped.endsWith(u'"')) << unescaped.toStdString();
    QString result;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == u'\\' && i + 2 < unescaped.size())
            ++i;
        result += unescaped[i];
    }
    return result;
}

class FileAssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(programDir.isValid());
        executable = programDir.filePath(QStringLiteral("lyalbum"));
        test::writeAll(executable, "#!/bin/sh\n");
    }

    QTemporaryDir dataHome;
    QTemporaryDir programDir;
    QString executable;
    CommandRecorder recorder;
};

TEST_F(FileAssociationTest, WritesMimeTypeDesktopEntryAndIconsUnderTheDataFolder) {
    const auto result = registerAlbumAssociation(executable, dataHome.path(), recorder.runner());
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    const QString root = dataHome.path();

    // The MIME package: one type, its description, icon and the *.alb pattern.
    EXPECT_EQ(result->mimePackage, root + "/mime/packages/lyalbum-album.xml");
    QXmlStreamReader xml(test::readAll(result->mimePackage));
    QString rootNamespace, type, comment, glob, icon;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"mime-info")
            rootNamespace = xml.namespaceUri().toString();
        else if (xml.name() == u"mime-type")
            type = xml.attributes().value("type").toString();
        else if (xml.name() == u"comment")
            comment = xml.readElementText();
        else if (xml.name() == u"glob")
            glob = xml.attributes().value("pattern").toString();
        else if (xml.name() == u"icon")
            icon = xml.attributes().value("name").toString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(rootNamespace, "http://www.freedesktop.org/standards/shared-mime-info");
    EXPECT_EQ(type, "application/x-lyalbum-album");
    EXPECT_EQ(comment, "岚影音乐电子相册.alb");
    EXPECT_EQ(glob, "*.alb");
    EXPECT_EQ(icon, "application-x-lyalbum-album");

    // The desktop entry opens the installed executable with the file.
    EXPECT_EQ(result->desktopEntry, root + "/applications/lyalbum.desktop");
    const QByteArray entry = test::readAll(result->desktopEntry);
    ASSERT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    auto keys = desktopKeys(entry);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], executable + " %f");
    EXPECT_EQ(keys["MimeType"], "application/x-lyalbum-album;");
    EXPECT_EQ(keys["Icon"], "lyalbum");
    EXPECT_EQ(keys["Name"], "岚影音乐电子相册");

    // Both icon names at every size of the program icon, each a real picture of that size.
    ASSERT_FALSE(result->icons.isEmpty());
    for (const int size : {16, 48, 256}) {
        for (const QString& path :
             {QStringLiteral("%1/icons/hicolor/%2x%2/apps/lyalbum.png").arg(root).arg(size),
              QStringLiteral("%1/icons/hicolor/%2x%2/mimetypes/application-x-lyalbum-album.png")
                  .arg(root)
                  .arg(size)}) {
            EXPECT_TRUE(result->icons.contains(path)) << path.toStdString();
            EXPECT_EQ(QImage(path).size(), QSize(size, size)) << path.toStdString();
        }
    }

    // Then the desktop's tools, with argument lists.
    const std::vector<Command> expected{
        {"update-mime-database", {root + "/mime"}},
        {"update-desktop-database", {root + "/applications"}},
        {"xdg-mime", {"default", "lyalbum.desktop", "application/x-lyalbum-album"}},
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(FileAssociationTest, RunningTwiceWritesTheSameFiles) {
    ASSERT_TRUE(registerAlbumAssociation(executable, dataHome.path(), recorder.runner()).ok());
    const auto first = snapshot(dataHome.path());
    ASSERT_TRUE(registerAlbumAssociation(executable, dataHome.path(), recorder.runner()).ok());
    EXPECT_EQ(snapshot(dataHome.path()), first);
    ASSERT_EQ(recorder.calls.size(), 6u);
    EXPECT_TRUE(std::equal(recorder.calls.begin(), recorder.calls.begin() + 3, recorder.calls.begin() + 3));
}

TEST_F(FileAssociationTest, DefaultsToTheUsersDataFolder) {
    // The runner points XDG_DATA_HOME at its temporary home.
    const QString xdgData = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(xdgData.isEmpty());
    const auto result = registerAlbumAssociation(executable, {}, recorder.runner());
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_EQ(result->desktopEntry, QDir::cleanPath(xdgData) + "/applications/lyalbum.desktop");
    EXPECT_TRUE(QFile::exists(result->desktopEntry));
}

TEST_F(FileAssociationTest, RefusesAMissingExecutableAndWritesNothing) {
    const auto result =
        registerAlbumAssociation(programDir.filePath("gone"), dataHome.path(), recorder.runner());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput);
    EXPECT_FALSE(result.error().message.isEmpty());
    EXPECT_TRUE(snapshot(dataHome.path()).empty());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(FileAssociationTest, AnUnwritableDataFolderIsReportedByName) {
    // A plain file where the applications folder should be: no rights needed, works as root too.
    test::writeAll(dataHome.filePath("applications"), "not a folder");
    const auto result = registerAlbumAssociation(executable, dataHome.path(), recorder.runner());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_TRUE(result.error().message.contains("lyalbum.desktop")) << result.error().message.toStdString();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(DesktopExecArgumentTest, QuotesAndEscapesWhatTheDesktopRulesReserve) {
    struct Case {
        QString path;
        QString expected;
    };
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
        EXPECT_EQ(unquoteExecArgument(argument), c.path) << c.path.toStdString();
    }
    // Odd but possible: every reserved character at once still comes back whole.
    const QString odd = "/tmp/x y\t'(a)&b|c;d<e>f~g*h?i#j\nk\\l\"m`n$o%p";
    EXPECT_EQ(unquoteExecArgument(desktopExecArgument(odd)), odd);
}

} // namespace
} // namespace lyalbum::shell
