/*
 * Registers album files with the freedesktop desktop, either by relying on an installed program's
 * own files or by writing them under the user's data folder. registerAlbumAssociation first asks
 * installedAssociation whether the executable is the one $PATH finds, with a share folder the
 * desktop reads; if so, registerInstalled only clears user-level shadows and sets the default.
 * Otherwise the MIME package, icons and desktop entry are built from Qt resources under
 * ":/lyalbum/desktop/" and written, old-name files are removed, and the cache tools run through
 * the caller's CommandRunner. Each failure to write or remove returns an Io error naming the path,
 * while the tools' results are ignored.
 */
#include "FileAssociation.h"

#include "core/common/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace lyalbum::shell {

namespace {

// The command the installed desktop entry runs ("Exec=lyalbum %F").
const QString kExecName = QStringLiteral("lyalbum");
// Matched against whole lines of the resource entry: albumDesktopEntry rewrites only a line equal
// to this one, so any other Exec line is left as the resource has it.
const QString kInstalledExecLine = QStringLiteral("Exec=lyalbum %F");
// Each size is written, or looked for, as <n>x<n> under hicolor; an installed share folder may
// hold only some of them, and only those present are listed.
const QList<int> kIconSizes{16, 24, 32, 48, 64, 128, 256};

// What versions before the application id wrote; left behind they would show a second entry.
const QString kOldDesktopEntry = QStringLiteral("applications/lyalbum.desktop");
// Both are removed only when their text mentions the album MIME type (removeOldFile).
const QString kOldMimePackage = QStringLiteral("mime/packages/lyalbum-album.xml");

Error cannotWrite(const QString& path) {
    return {ErrorKind::Io, QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path)};
}

Error cannotRemove(const QString& path) {
    return {ErrorKind::Io, QStringLiteral("无法删除文件：") + QDir::toNativeSeparators(path)};
}

// Makes every missing parent folder first, since the data folder's subfolders need not exist yet;
// false when either step fails.
bool writeFile(const QString& path, const QByteArray& bytes) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeFileAtomically(path, bytes);
}

// An absent or unreadable resource gives empty bytes rather than an error.
QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/lyalbum/desktop/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// For example "<data>" and 48 give "<data>/icons/hicolor/48x48/apps/org.lyalbum.lyalbum.png".
QString iconPath(const QString& dataFolder, int size) {
    return QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png").arg(dataFolder).arg(size).arg(kIconName);
}

// Compares resolved paths, so symlinks and ".." agree; a path that does not exist has an empty
// canonical path and matches nothing, not even itself.
bool sameFolder(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// Removes a file an older version wrote, if it is there and is ours. Whether one was removed.
Result<bool> removeOldFile(const QString& path) {
    // A file that cannot be read, or does not mention the album MIME type, is not taken as ours
    // and stays.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(kAlbumMimeType.toUtf8()))
        return false;
    file.close();
    if (!file.remove())
        return cannotRemove(path);
    return true;
}

// Needs-quoting characters of the Desktop Entry rules.
bool needsQuoting(const QString& text) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : text) {
        if (reserved.contains(c))
            return true;
    }
    // An empty path needs quotes too, so that it still forms an argument.
    return text.isEmpty();
}

// Only the user's data folder is cleaned, and only when it is not the install's own share folder,
// whose entry is the package's and must stay.
Result<AssociationFiles> registerInstalled(AssociationFiles installed, const QString& home,
                                           const QString& shareFolder, const CommandRunner& run) {
    bool entriesChanged = false;
    bool typesChanged = false;
    if (!home.isEmpty() && !sameFolder(home, shareFolder)) {
        // An entry of the same id here shadows the package's and is removed whatever it holds,
        // unlike the old-name files, which must mention the MIME type.
        const QString shadow = home + QStringLiteral("/applications/") + kDesktopEntryName;
        if (QFileInfo(shadow).isFile()) {
            if (!QFile::remove(shadow))
                return cannotRemove(shadow);
            entriesChanged = true;
        }
        // A failure stops the work before the commands run and before providedByPackage is set;
        // files removed up to then stay removed.
        const auto oldEntry = removeOldFile(home + u'/' + kOldDesktopEntry);
        if (!oldEntry)
            return oldEntry.error();
        const auto oldPackage = removeOldFile(home + u'/' + kOldMimePackage);
        if (!oldPackage)
            return oldPackage.error();
        entriesChanged = entriesChanged || oldEntry.value();
        typesChanged = oldPackage.value();
    }
    // Each cache tool runs only if something under its folder was removed, while xdg-mime default
    // runs whenever a runner is given.
    if (run) {
        if (typesChanged)
            run(QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")});
        if (entriesChanged)
            run(QStringLiteral("update-desktop-database"), {home + QStringLiteral("/applications")});
        run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kDesktopEntryName, kAlbumMimeType});
    }
    installed.providedByPackage = true;
    return installed;
}

} // namespace

// The data folder list comes from QStandardPaths with the writable data home first; PATH is split
// on the platform's separator, with empty parts dropped.
DesktopFolders DesktopFolders::ofSession() {
    DesktopFolders folders;
    folders.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folders.dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    folders.pathFolders = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return folders;
}

// An AppImage runs from a temporary mount, so the APPIMAGE file is the path that lasts; it is used
// only when it names an existing file.
QString currentExecutable() {
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile())
        return appImage;
    return QCoreApplication::applicationFilePath();
}

QByteArray albumMimePackage() {
    return resource(kAppId + QStringLiteral(".xml"));
}

// For example "/opt/my app/lyalbum" contains a space and becomes "\"/opt/my app/lyalbum\"", while
// "a%b" needs no quotes and becomes "a%%b", so the desktop does not read it as a field code.
QString desktopExecArgument(const QString& path) {
    QString argument;
    if (needsQuoting(path)) {
        argument += u'"';
        for (const QChar c : path) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                argument += u'\\';
            argument += c;
        }
        argument += u'"';
    } else {
        argument = path;
    }
    // Doubled after quoting, so that field codes such as the trailing %F stay the only single
    // percent signs on the line.
    argument.replace(u'%', QStringLiteral("%%"));
    // Then as any string value of the file.
    QString value;
    // This pass doubles the backslashes the quoting added: a path a"b becomes "a\"b" and then
    // "a\\"b" in the file, which the reader unescapes back to "a\"b" before splitting Exec.
    for (const QChar c : argument) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray albumDesktopEntry(const QString& executablePath) {
    // Splitting and joining on "\n" keeps every other line byte for byte, a trailing empty line
    // included.
    QStringList lines = QString::fromUtf8(resource(kDesktopEntryName)).split(u'\n');
    for (QString& line : lines) {
        if (line == kInstalledExecLine)
            line = QStringLiteral("Exec=") + desktopExecArgument(executablePath) + QStringLiteral(" %F");
    }
    return lines.join(u'\n').toUtf8();
}

std::optional<AssociationFiles> installedAssociation(const QString& executablePath,
                                                     const DesktopFolders& folders) {
    const QFileInfo executable(executablePath);
    // Any failed check gives nothing: the file name must be exactly "lyalbum", PATH must resolve
    // to the same canonical file, the prefix's share folder must be one the desktop reads, and the
    // entry and MIME package must both be there.
    if (executable.fileName() != kExecName || folders.pathFolders.isEmpty())
        return std::nullopt;
    const QString found = QStandardPaths::findExecutable(kExecName, folders.pathFolders);
    if (found.isEmpty() || QFileInfo(found).canonicalFilePath() != executable.canonicalFilePath())
        return std::nullopt;
    // For example /usr/bin/lyalbum gives /usr/share; the canonical path makes a symlink in PATH
    // lead to the real prefix.
    const QString share = QDir::cleanPath(executable.canonicalPath() + QStringLiteral("/../share"));
    const bool readByDesktop =
        std::any_of(folders.dataFolders.cbegin(), folders.dataFolders.cend(),
                    [&share](const QString& folder) { return sameFolder(folder, share); });
    if (!readByDesktop)
        return std::nullopt;
    AssociationFiles files;
    files.desktopEntry = share + QStringLiteral("/applications/") + kDesktopEntryName;
    files.mimePackage = share + QStringLiteral("/mime/packages/") + kAppId + QStringLiteral(".xml");
    if (!QFileInfo(files.desktopEntry).isFile() || !QFileInfo(files.mimePackage).isFile())
        return std::nullopt;
    for (const int size : kIconSizes) {
        if (QFileInfo(iconPath(share, size)).isFile())
            files.icons.append(iconPath(share, size));
    }
    return files;
}

Result<AssociationFiles> registerAlbumAssociation(const QString& executablePath,
                                                  const DesktopFolders& folders, const CommandRunner& run) {
    if (executablePath.isEmpty() || !QFileInfo(executablePath).isFile())
        return Error{ErrorKind::InvalidInput, QStringLiteral("找不到程序文件，无法设定文件关联。")};
    // cleanPath drops a trailing slash, so the joins below and the sameFolder check see one
    // spelling.
    const QString home = folders.dataHome.isEmpty() ? QString() : QDir::cleanPath(folders.dataHome);
    if (auto installed = installedAssociation(executablePath, folders)) {
        // Taken back from the entry as "<share>/applications/.." so that sameFolder resolves it to
        // the share folder.
        const QString share = QFileInfo(installed->desktopEntry).absolutePath() + QStringLiteral("/..");
        return registerInstalled(std::move(*installed), home, share, run);
    }
    if (home.isEmpty())
        return Error{ErrorKind::Io, QStringLiteral("找不到用户的数据文件夹，无法设定文件关联。")};

    AssociationFiles files;
    // Written in the order package, icons, entry; the first failed write returns at once, and
    // files written before it stay.
    files.mimePackage = home + QStringLiteral("/mime/packages/") + kAppId + QStringLiteral(".xml");
    if (!writeFile(files.mimePackage, albumMimePackage()))
        return cannotWrite(files.mimePackage);
    for (const int size : kIconSizes) {
        const QString path = iconPath(home, size);
        if (!writeFile(path, resource(QStringLiteral("icons/%1.png").arg(size))))
            return cannotWrite(path);
        files.icons.append(path);
    }
    files.desktopEntry = home + QStringLiteral("/applications/") + kDesktopEntryName;
    // The Exec line names the absolute path, so a relative executablePath still starts the program
    // from any folder.
    if (!writeFile(files.desktopEntry, albumDesktopEntry(QFileInfo(executablePath).absoluteFilePath())))
        return cannotWrite(files.desktopEntry);
    // Old names are removed only after the new entry is written, so a failed write leaves the old
    // entry in place.
    for (const QString& old : {kOldDesktopEntry, kOldMimePackage}) {
        const auto removed = removeOldFile(home + u'/' + old);
        if (!removed)
            return removed.error();
    }

    // The caches and the default application; a desktop without these tools still reads the files.
    if (run) {
        // All three run on each registration of this kind, since the files were just written.
        run(QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")});
        run(QStringLiteral("update-desktop-database"), {home + QStringLiteral("/applications")});
        run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kDesktopEntryName, kAlbumMimeType});
    }
    return files;
}

} // namespace lyalbum::shell
