#include "FileAssociation.h"

#include "core/common/SaveFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>

#include <map>

namespace lyalbum::shell {

namespace {

Error cannotWrite(const QString& path) {
    return {ErrorKind::Io, QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path)};
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeFileAtomically(path, bytes);
}

// The program icon at every square size the icon file holds, as PNG bytes.
std::map<int, QByteArray> iconPngs() {
    std::map<int, QByteArray> result;
    QImageReader reader(QStringLiteral(":/lyalbum/lyalbum.ico"), "ico");
    do {
        const QImage image = reader.read();
        if (image.isNull() || image.width() != image.height())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
            result[image.width()] = png;
    } while (reader.jumpToNextImage());
    return result;
}

QString defaultDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Characters that make the Desktop Entry rules ask for a quoted argument.
bool needsQuoting(const QString& text) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : text) {
        if (reserved.contains(c))
            return true;
    }
    return text.isEmpty();
}

} // namespace

QString currentExecutable() {
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile())
        return appImage;
    return QCoreApplication::applicationFilePath();
}

QByteArray albumMimePackage() {
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <icon name=\"%3\"/>\n"
                       "    <glob pattern=\"*.alb\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(kAlbumMimeType, kAlbumTypeDescription.toHtmlEscaped(),
                 QString(kAlbumMimeType).replace(u'/', u'-'));
    return xml.toUtf8();
}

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
    argument.replace(u'%', QStringLiteral("%%"));
    // Then as any string value of the file.
    QString value;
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
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Version=1.0\n"
                                         "Name=岚影音乐电子相册\n"
                                         "Comment=电子相册制作机、桌面歌词mp3播放器、文件保险箱\n"
                                         "Exec=%1 %f\n"
                                         "Icon=%2\n"
                                         "Terminal=false\n"
                                         "MimeType=%3;\n"
                                         "Categories=Graphics;Photography;\n")
                              .arg(desktopExecArgument(executablePath), kIconName, kAlbumMimeType);
    return entry.toUtf8();
}

Result<AssociationFiles> registerAlbumAssociation(const QString& executablePath, const QString& dataHome,
                                                  const CommandRunner& run) {
    if (executablePath.isEmpty() || !QFileInfo(executablePath).isFile())
        return Error{ErrorKind::InvalidInput, QStringLiteral("找不到程序文件，无法设定文件关联。")};
    const QString home = QDir::cleanPath(dataHome.isEmpty() ? defaultDataHome() : dataHome);
    if (home.isEmpty())
        return Error{ErrorKind::Io, QStringLiteral("找不到用户的数据文件夹，无法设定文件关联。")};

    AssociationFiles files;
    files.mimePackage = home + QStringLiteral("/mime/packages/lyalbum-album.xml");
    if (!writeFile(files.mimePackage, albumMimePackage()))
        return cannotWrite(files.mimePackage);

    const QString mimeIconName = QString(kAlbumMimeType).replace(u'/', u'-');
    for (const auto& [size, png] : iconPngs()) {
        const QString folder = home + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        const QStringList paths{
            QString(folder + QStringLiteral("apps/") + kIconName + QStringLiteral(".png")),
            QString(folder + QStringLiteral("mimetypes/") + mimeIconName + QStringLiteral(".png"))};
        for (const QString& path : paths) {
            if (!writeFile(path, png))
                return cannotWrite(path);
            files.icons.append(path);
        }
    }

    files.desktopEntry = home + QStringLiteral("/applications/") + kDesktopEntryName;
    if (!writeFile(files.desktopEntry, albumDesktopEntry(QFileInfo(executablePath).absoluteFilePath())))
        return cannotWrite(files.desktopEntry);

    // The caches and the default application; a desktop without these tools still reads the files.
    if (run) {
        run(QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")});
        run(QStringLiteral("update-desktop-database"), {home + QStringLiteral("/applications")});
        run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kDesktopEntryName, kAlbumMimeType});
    }
    return files;
}

} // namespace lyalbum::shell
