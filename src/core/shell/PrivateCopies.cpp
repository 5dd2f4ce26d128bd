/*
 * Makes, empties and removes one owner-only folder per run under a shared parent folder, and
 * deletes the folders of runs that have ended. folder() builds the path from the run stamp and
 * process id on first use, locks a ".lock" file inside it and caches the path. removeCopies()
 * empties the folder but leaves the lock file, and removeFolder() (also run by the destructor)
 * lets go of the lock before deleting. removeLeftovers() depends on that lock: a folder whose lock
 * can be taken belongs to no living run.
 */
#include "PrivateCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <utility>

namespace lyalbum::shell {

namespace {

constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QString kLockName = QStringLiteral(".lock");

// A lock that is never stale by age: only a lock whose process has gone is taken over.
std::unique_ptr<QLockFile> lockIn(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(folder + kLockName);
    lock->setStaleLockTime(0);
    return lock;
}

bool makeOwnerOnlyFolder(const QString& path) {
    QDir dir;
    if (!dir.exists(path) && !dir.mkdir(path, kOwnerOnly))
        return false;
    // An older folder of the same name may have been made with other permissions.
    return QFile::setPermissions(path, kOwnerOnly);
}

} // namespace

PrivateCopies::PrivateCopies(QString parentFolder, QString runStamp)
    : parent_(std::move(parentFolder)), runStamp_(std::move(runStamp)) {}

PrivateCopies::~PrivateCopies() {
    removeFolder();
}

Result<QString> PrivateCopies::folder() {
    // The cached path is reused only while the folder still exists; if it has gone, removeFolder
    // drops the old lock and path so that a new folder is made below.
    if (!folder_.isEmpty() && QDir(folder_).exists())
        return folder_;
    removeFolder();
    const Error failed{ErrorKind::Io,
                       QStringLiteral("无法建立临时文件夹：") + QDir::toNativeSeparators(parent_)};
    // The parent is restricted as well, so other users cannot list or enter the run folders.
    if (!QDir().mkpath(parent_) || !QFile::setPermissions(parent_, kOwnerOnly))
        return failed;
    const QString base = parent_ + runStamp_ + u'_' + QString::number(QCoreApplication::applicationPid());
    QString path = base + u'/';
    // With stamp S and pid 4242 the first try is "S_4242/", then "S_4242_2/", "S_4242_3/" and so
    // on until a free name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + u'_' + QString::number(n) + u'/';
    if (!makeOwnerOnlyFolder(path))
        return failed;
    lock_ = lockIn(path);
    // A lock that cannot be taken at once leaves the folder unused: it is deleted and folder_
    // stays empty, so the next call starts over.
    if (!lock_->tryLock(0)) {
        lock_.reset();
        QDir(path).removeRecursively();
        return failed;
    }
    folder_ = path;
    return folder_;
}

void PrivateCopies::removeCopies() {
    if (folder_.isEmpty())
        return;
    QDir dir(folder_);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The lock file stays, so the emptied folder still counts as held by this run when another
        // run sweeps leftovers.
        if (entry.fileName() == kLockName)
            continue;
        // A link to a folder is removed as a file, so the folder it points to is not emptied.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void PrivateCopies::removeFolder() {
    if (folder_.isEmpty())
        return;
    // Releasing the lock first lets its file be deleted with the rest of the folder.
    lock_.reset();
    QDir(folder_).removeRecursively();
    folder_.clear();
}

bool PrivateCopies::restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void PrivateCopies::removeLeftovers(const QString& parentFolder) {
    const QFileInfoList runs =
        QDir(parentFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& run : runs) {
        // Links are skipped, so nothing outside the parent folder is deleted through them.
        if (run.isSymLink())
            continue;
        const QString folder = run.filePath() + u'/';
        std::unique_ptr<QLockFile> lock = lockIn(folder);
        // A run still going holds its lock; a folder without a lock file is free to go.
        if (!lock->tryLock(0))
            continue;
        lock->unlock();
        QDir(folder).removeRecursively();
    }
}

} // namespace lyalbum::shell
