#include "RunSections.h"

#include "RunStamp.h"
#include "SettingsFile.h"

#include <QDir>

#include <algorithm>

namespace lyalbum::shell {

namespace {

// Never stale by age: only a lock whose process has gone is free.
std::unique_ptr<QLockFile> runLock(const QString& folder, const QString& stamp) {
    auto lock = std::make_unique<QLockFile>(folder + stamp + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

QString runLocksFolder(const QString& settingsFolder) {
    return settingsFolder + QStringLiteral(".runs/");
}

RunLock::RunLock(const QString& folder, const QString& stamp) {
    if (stamp.isEmpty() || !QDir().mkpath(folder))
        return;
    auto lock = runLock(folder, stamp);
    if (lock->tryLock(0))
        lock_ = std::move(lock);
}

QStringList removeAbandonedRunSections(SettingsFile& settings, const QString& locksFolder,
                                       const QString& ownStamp) {
    const QString prefix = runSectionName(QString());
    QStringList removed;
    if (!QDir().mkpath(locksFolder))
        return removed;
    for (const QString& section : settings.sectionNames()) {
        if (!section.startsWith(prefix))
            continue;
        const QString stamp = section.mid(prefix.size());
        // A stamp is digits and a dot: anything else names no lock file (nor a path outside).
        const bool stampLike = !stamp.isEmpty() && std::all_of(stamp.begin(), stamp.end(), [](QChar c) {
            return c == u'.' || (c >= u'0' && c <= u'9');
        });
        if (stamp == ownStamp || !stampLike)
            continue;
        const std::unique_ptr<QLockFile> lock = runLock(locksFolder, stamp);
        if (!lock->tryLock(0))
            continue; // that run is still going
        // A section written twice comes out whole.
        while (settings.sectionNames().contains(section) && settings.removeSection(section)) {
        }
        lock->unlock();
        removed.append(stamp);
    }
    return removed;
}

} // namespace lyalbum::shell
