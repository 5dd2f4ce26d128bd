/*
 * Loads a plugin library, named lyalbum_ plus its family with the platform's suffix, from the
 * install folder beside the executable. A program inside the build tree also looks in the build's
 * plugin folder. loadPlugin tries the folders in order, binds every symbol, calls the entry point
 * with the stamp and keeps the table it returns. programPlugin wraps this and warns when no table
 * comes back.
 */
#include "PluginLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace lyalbum::plugins {

namespace {

QString executableFolder() {
#ifdef Q_OS_LINUX
    // Known before any QCoreApplication exists, and the real file when started through a link.
    if (const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); !exe.isEmpty())
        return QFileInfo(exe).path();
#endif
    // Without an application object there is no folder, and pluginFolders then gives none.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

bool insideBuildTree(const QString& folder) {
    const QString build = QFileInfo(QStringLiteral(LYALBUM_BUILD_DIR)).canonicalFilePath();
    // The trailing slash keeps a sibling folder that shares the prefix, such as build2 beside
    // build, from counting.
    return !build.isEmpty() && (folder == build || folder.startsWith(build + u'/'));
}

QString libraryFileName(const QString& family) {
#ifdef Q_OS_WIN
    return QStringLiteral("lyalbum_") + family + QStringLiteral(".dll");
#else
    return QStringLiteral("lyalbum_") + family + QStringLiteral(".so");
#endif
}

} // namespace

QStringList pluginFolders() {
    const QString executable = executableFolder();
    if (executable.isEmpty())
        return {};
    QStringList folders{QDir::cleanPath(executable + u'/' + QStringLiteral(LYALBUM_PLUGIN_INSTALL_RELATIVE))};
    // Only a program that lies in the build tree looks there: an installed one never picks up a
    // build's plugins.
    if (insideBuildTree(executable))
        folders.append(QStringLiteral(LYALBUM_BUILD_PLUGIN_DIR));
    return folders;
}

LoadedPlugin loadPlugin(const QStringList& folders, const QString& family, const char* stamp) {
    const QString name = libraryFileName(family);
    // The first folder holding the file decides: a failed load or a missing entry point there
    // returns an error without trying later folders.
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo(path).isFile())
            continue;
        QLibrary library(path);
        // Every symbol bound now: a library that does not fit is refused here, not mid-song.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load())
            return {nullptr, library.errorString()};
        const auto entry = reinterpret_cast<EntryPoint>(library.resolve(kEntryPoint));
        if (!entry)
            return {nullptr, path + QStringLiteral(": no ") + QLatin1String(kEntryPoint)};
        // A null table means the library does not serve this stamp.
        if (const void* table = entry(stamp))
            return {table, {}};
        return {nullptr, path + QStringLiteral(": another interface than ") + QLatin1String(stamp)};
    }
    return {nullptr, name + QStringLiteral(" not found in ") + folders.join(QStringLiteral(", "))};
}

const void* programPlugin(const char* family, const char* stamp) {
    const QString name = QLatin1String(family);
    const LoadedPlugin loaded = loadPlugin(pluginFolders(), name, stamp);
    if (!loaded.table)
        qWarning("%s", qUtf8Printable(QStringLiteral("无法载入组件 lyalbum_%1，这类文件将无法读取（%2）")
                                          .arg(name, loaded.problem)));
    return loaded.table;
}

} // namespace lyalbum::plugins
