#pragma once
// Which runs are still going. Each run holds a lock file named by its run stamp while it lives;
// a run killed or crashed leaves its lock free (the system closes it with the process), so at
// the next start its section of the settings file ("选择的图片_" and the stamp) is known to be
// abandoned and is taken out. Without this the sections of such runs pile up run after run.

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace lyalbum::shell {

class SettingsFile;

// The folder of the runs' lock files: settings folder & ".runs/".
QString runLocksFolder(const QString& settingsFolder);

class RunLock {
public:
    // Takes the lock of stamp in folder (made when missing); held() is false when that fails
    // (another run started in the same second holds it, or the folder cannot be made).
    RunLock(const QString& folder, const QString& stamp);
    bool held() const { return lock_ != nullptr; }

private:
    std::unique_ptr<QLockFile> lock_;
};

// Takes out the run sections of every run but ownStamp whose lock nobody holds; returns their
// stamps.
QStringList removeAbandonedRunSections(SettingsFile& settings, const QString& locksFolder,
                                       const QString& ownStamp);

} // namespace lyalbum::shell
