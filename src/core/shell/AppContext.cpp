/*
 * Builds one run's shared state from its folders and start time, and readies the disk for it. The
 * constructor derives the run stamp first and builds the section names, temporary base name and
 * private copies on it, so the members must stay declared in that order. prepareDisk then clears
 * leftovers, takes the run lock and makes the start-up folders and files.
 */
#include "AppContext.h"

#include "RunStamp.h"
#include "StartupFiles.h"

#include <QDir>

#include <utility>

namespace lyalbum::shell {

AppContext::AppContext(Folders folders, const QDateTime& startTime)
    : folders_(std::move(folders)), runStamp_(makeRunStamp(startTime)),
      runSection_(runSectionName(runStamp_)), resizeSection_(resizeSectionName(runStamp_)),
      temporaryBaseName_(shell::temporaryBaseName(folders_, runStamp_)),
      settings_(folders_.settingsFilePath()), privateCopies_(folders_.privateCopies(), runStamp_) {}

Result<void> AppContext::prepareDisk() {
    PrivateCopies::removeLeftovers(folders_.privateCopies());
    const QString locks = runLocksFolder(folders_.settings());
    // The lock lives in runLock_ for as long as the context does.
    runLock_ = std::make_unique<RunLock>(locks, runStamp_);
    removeAbandonedRunSections(settings_, locks, runStamp_);
    if (!folders_.makeStartupFolders()) {
        // Names the first missing folder, documents first; if every folder exists but making still
        // failed, the documents folder is named.
        QString missing = folders_.documents();
        for (const QString& folder : QStringList{folders_.documents()} + folders_.startupFolders()) {
            if (!QDir(folder).exists()) {
                missing = folder;
                break;
            }
        }
        return Error{ErrorKind::Io, u"无法创建文件夹：" + QDir::toNativeSeparators(missing)};
    }
    if (!writeStartupFiles(folders_))
        return Error{ErrorKind::Io,
                     u"无法在文件夹中写出程序文件：" + QDir::toNativeSeparators(folders_.settings())};
    return {};
}

} // namespace lyalbum::shell
