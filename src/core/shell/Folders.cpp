/*
 * Builds the program's folder layout from a documents folder and a desktop folder, and makes the
 * folders it needs on disk. The factories normalise both bases once, to forward slashes with
 * exactly one trailing slash, so every derived path is plain concatenation. Folders are made one
 * level at a time, so parents must be made before their children.
 */
#include "Folders.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>

namespace lyalbum::shell {

namespace {

// For example "a//b/" becomes "a/b" after cleanPath, which also drops the trailing slash, and then
// "a/b/", with the slash added back once.
QString withTrailingSlash(const QString& dir) {
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(dir));
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// An empty writable location falls back to the home folder, so no path starts from an empty base.
QString standardLocation(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QDir::homePath() : path;
}

// One level only: the parent must already be there, as it is for every folder we make.
bool makeFolder(const QString& path) {
    return QDir(path).exists() || QDir().mkdir(path);
}

} // namespace

Folders::Folders(QString documents, QString desktop)
    : documents_(std::move(documents)), desktop_(std::move(desktop)) {}

Folders Folders::standard() {
    return Folders(withTrailingSlash(standardLocation(QStandardPaths::DocumentsLocation)),
                   withTrailingSlash(standardLocation(QStandardPaths::DesktopLocation)));
}

Folders Folders::forDocuments(const QString& documentsDir, const QString& desktopDir) {
    return Folders(withTrailingSlash(documentsDir),
                   withTrailingSlash(desktopDir.isEmpty() ? standardLocation(QStandardPaths::DesktopLocation)
                                                          : desktopDir));
}

QString Folders::data() const {
    return documents_ + u"岚影音乐电子相册/";
}
QString Folders::albums() const {
    return data() + u"我的音乐相册/";
}
QString Folders::settings() const {
    return data() + u"相册设置/";
}
QString Folders::lyricsLibrary() const {
    return data() + u"岚影歌词库/";
}
QString Folders::extraction() const {
    return data() + u"抽出的照片音乐和歌词/";
}
QString Folders::privateCopies() const {
    return settings() + u"临时副本/";
}
QString Folders::settingsFilePath() const {
    return settings() + u"LYalbum.ini";
}

QStringList Folders::startupFolders() const {
    return {data(), albums(), settings(), lyricsLibrary()};
}

bool Folders::makeStartupFolders() const {
    // mkpath makes the whole documents chain; after that, each start-up folder's parent exists,
    // because startupFolders lists the data folder first.
    if (!QDir(documents_).exists() && !QDir().mkpath(documents_))
        return false;
    for (const QString& folder : startupFolders()) {
        if (!makeFolder(folder))
            return false;
    }
    return true;
}

bool Folders::makeExtractionFolder() const {
    // The data folder is made first, since the extraction folder sits inside it and makeFolder
    // makes one level only.
    return makeFolder(data()) && makeFolder(extraction());
}

} // namespace lyalbum::shell
