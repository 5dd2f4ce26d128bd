// The rules that keep the program's shape: the core and playback libraries see no widgets and no
// window code (the core not even playback), no two folders of the core include each other, the
// main window is composed only by itself and the program, no other part of the window code reaches
// into the main window's folder, the player and the lyrics do not include each other, and its
// controls stay private to the panels that own them. Each rule reads the sources, so breaking it
// fails here, not in review.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(LYALBUM_SOURCE_DIR "/src");

struct Include {
    QString file; // relative to src/
    QString header;
    bool angled = false;
};

QStringList sourceFiles(const QString& under) {
    QStringList files;
    QDirIterator it(kSourceDir + u'/' + under, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QList<Include> includesUnder(const QString& under) {
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> found;
    for (const QString& path : sourceFiles(under)) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QTextStream text(&file);
        while (!text.atEnd()) {
            const QRegularExpressionMatch match = line.match(text.readLine());
            if (match.hasMatch())
                found.append(
                    {QDir(kSourceDir).relativeFilePath(path), match.captured(2), match.captured(1) == u"<"});
        }
    }
    return found;
}

// The header a quoted include names, relative to src/: found beside the including file first,
// then under src/.
QString resolvedHeader(const Include& include) {
    const QDir src(kSourceDir);
    const QString beside = QFileInfo(include.file).path() + u'/' + include.header;
    return QDir::cleanPath(src.exists(beside) ? beside : include.header);
}

// Every header of Qt Widgets, by the names a source would include.
QSet<QString> widgetHeaders() {
    QSet<QString> names;
    const QDir dir(QStringLiteral(LYALBUM_QTWIDGETS_INCLUDE_DIR));
    for (const QString& name : dir.entryList(QDir::Files)) {
        names.insert(name);
        names.insert(QStringLiteral("QtWidgets/") + name);
    }
    names.insert(QStringLiteral("QtWidgets"));
    return names;
}

} // namespace

TEST(ArchitectureTest, TheWidgetHeadersAreKnown) {
    // Without them the rule below would pass for any source.
    const QSet<QString> widgets = widgetHeaders();
    EXPECT_TRUE(widgets.contains(QStringLiteral("QWidget")));
    EXPECT_TRUE(widgets.contains(QStringLiteral("QListWidget")));
    EXPECT_FALSE(widgets.contains(QStringLiteral("QImage")));
}

TEST(ArchitectureTest, CorePlaybackAndPlatformIncludeNoWidgetsAndNoWindowCode) {
    // The thread and timer services (core/tasks) and the player's logic (playback) among them.
    const QSet<QString> widgets = widgetHeaders();
    for (const QString& layer :
         {QStringLiteral("core"), QStringLiteral("playback"), QStringLiteral("platform")}) {
        const QList<Include> includes = includesUnder(layer);
        EXPECT_FALSE(includes.isEmpty()) << layer.toStdString();
        for (const Include& include : includes) {
            EXPECT_FALSE(include.angled && widgets.contains(include.header))
                << include.file.toStdString() << " includes the widget header "
                << include.header.toStdString();
            EXPECT_FALSE(!include.angled && include.header.startsWith(u"ui/"))
                << include.file.toStdString() << " includes " << include.header.toStdString();
            EXPECT_FALSE(layer != u"platform" && !include.angled && include.header.startsWith(u"platform/"))
                << include.file.toStdString() << " includes " << include.header.toStdString();
            EXPECT_FALSE(layer == u"core" && !include.angled && include.header.startsWith(u"playback/"))
                << include.file.toStdString() << " includes " << include.header.toStdString();
        }
    }
}

TEST(ArchitectureTest, NoTwoCoreFoldersIncludeEachOther) {
    // A name of a song or a photo, say, lives in one folder that both sides use.
    const auto folderOf = [](const QString& path) { return path.section(u'/', 0, 1); };
    QSet<QPair<QString, QString>> edges;
    QHash<QPair<QString, QString>, QString> example;
    for (const Include& include : includesUnder(QStringLiteral("core"))) {
        if (include.angled)
            continue;
        const QString header = resolvedHeader(include);
        if (!header.startsWith(u"core/"))
            continue;
        const QPair<QString, QString> edge{folderOf(include.file), folderOf(header)};
        if (edge.first == edge.second)
            continue;
        edges.insert(edge);
        example.insert(edge, include.file + QStringLiteral(" includes ") + header);
    }
    EXPECT_GT(edges.size(), 3); // the scan found the folders' includes of each other
    for (const auto& edge : std::as_const(edges)) {
        const QPair<QString, QString> back{edge.second, edge.first};
        EXPECT_FALSE(edges.contains(back))
            << example.value(edge).toStdString() << ", and " << example.value(back).toStdString();
    }
}

TEST(ArchitectureTest, OnlyTheWindowAndTheProgramIncludeTheMainWindow) {
    const QList<Include> includes = includesUnder(QString());
    int windowFiles = 0;
    for (const Include& include : includes) {
        if (include.angled || !include.header.endsWith(u"FrmMain.h"))
            continue;
        const bool allowed = include.file.startsWith(u"ui/mainwindow/") || include.file.startsWith(u"app/");
        EXPECT_TRUE(allowed) << include.file.toStdString() << " includes FrmMain.h";
        windowFiles += allowed;
    }
    EXPECT_GT(windowFiles, 0); // the scan itself found the window's own files
}

TEST(ArchitectureTest, NoOtherWindowPartIncludesTheMainWindowsFolder) {
    // What the parts share lives in ui/common; the main window's folder is its own (the program
    // includes FrmMain.h, checked above).
    int windowIncludes = 0;
    for (const Include& include : includesUnder(QStringLiteral("ui"))) {
        if (include.angled)
            continue;
        const QString header = resolvedHeader(include);
        if (!header.startsWith(u"ui/mainwindow/"))
            continue;
        const bool allowed = include.file.startsWith(u"ui/mainwindow/");
        EXPECT_TRUE(allowed) << include.file.toStdString() << " includes " << header.toStdString();
        windowIncludes += allowed;
    }
    EXPECT_GT(windowIncludes, 0); // the window's own includes were recognised as such
}

TEST(ArchitectureTest, ThePlayerAndTheLyricsDoNotIncludeEachOther) {
    // They meet through NowPlaying (core) and connections made by the main window.
    const QStringList folders = {QStringLiteral("ui/player/"), QStringLiteral("ui/lyrics/")};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString& own = folders[i];
        const QString& other = folders[1 - i];
        int ownIncludes = 0;
        for (const Include& include : includesUnder(own)) {
            if (include.angled)
                continue;
            const QString header = resolvedHeader(include);
            EXPECT_FALSE(header.startsWith(other))
                << include.file.toStdString() << " includes " << header.toStdString();
            ownIncludes += header.startsWith(own);
        }
        EXPECT_GT(ownIncludes, 0) << own.toStdString(); // the folder's own headers were resolved
    }
}

TEST(ArchitectureTest, TheMainWindowDeclaresNoPublicDataMember) {
    QFile file(kSourceDir + QStringLiteral("/ui/mainwindow/FrmMain.h"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype classStart = text.indexOf(QStringLiteral("class FrmMain "));
    ASSERT_GE(classStart, 0);
    // A data member: a declaration ending in ";" with no parentheses (functions have them).
    static const QRegularExpression dataMember(
        QStringLiteral(R"(^\s+[\w:<>,\s\*&]+[\s\*&]\w+(\s*=[^;()]*)?\s*;\s*$)"));
    static const QRegularExpression access(QStringLiteral(R"(^\s*(public|protected|private|Q_SIGNALS)\s*:)"));
    bool inPublic = false;
    int publicLines = 0;
    for (const QString& line : text.mid(classStart).split(u'\n')) {
        if (line.startsWith(u"};"))
            break;
        if (const QRegularExpressionMatch match = access.match(line); match.hasMatch()) {
            inPublic = match.captured(1) == u"public";
            continue;
        }
        if (!inPublic)
            continue;
        ++publicLines;
        EXPECT_FALSE(dataMember.match(line).hasMatch()) << "public data member: " << line.toStdString();
    }
    EXPECT_GT(publicLines, 0);
}
