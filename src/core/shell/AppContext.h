#pragma once
// What one run of the program shares: its folders, the run stamp and the names built on it, and
// the settings file. The window side hands it to whoever needs it; tests build their own.

#include "Folders.h"
#include "PrivateCopies.h"
#include "RunSections.h"
#include "SettingsFile.h"

#include "core/album/Keyring.h"
#include "core/common/Result.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace lyalbum::shell {

class AppContext {
public:
    // The run stamp is taken from startTime and stays fixed for the life of the context.
    AppContext(Folders folders, const QDateTime& startTime);

    const Folders& folders() const { return folders_; }
    const QString& runStamp() const { return runStamp_; }
    const QString& runSection() const { return runSection_; }
    const QString& resizeSection() const { return resizeSection_; }
    const QString& temporaryBaseName() const { return temporaryBaseName_; }

    SettingsFile& settings() { return settings_; }
    const SettingsFile& settings() const { return settings_; }

    // Makes the start-up folders, writes the start-up files and deletes the private copies that
    // runs which are gone left behind; marks this run as running and takes the run sections of
    // runs that are gone out of the settings file. The error names what could not be
    // made; the program can still run without them, so the caller decides whether to say so.
    Result<void> prepareDisk();

    // The album keys unlocked in this run; wiped with the working set.
    album::Keyring& keyring() { return keyring_; }
    const album::Keyring& keyring() const { return keyring_; }

    // Where this run puts plain copies of album members and photos.
    PrivateCopies& privateCopies() { return privateCopies_; }

private:
    Folders folders_;
    QString runStamp_;
    QString runSection_;
    QString resizeSection_;
    QString temporaryBaseName_;
    SettingsFile settings_;
    album::Keyring keyring_;
    PrivateCopies privateCopies_;
    std::unique_ptr<RunLock> runLock_;
};

} // namespace lyalbum::shell
