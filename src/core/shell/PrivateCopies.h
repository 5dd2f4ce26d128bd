#pragma once
// Plain copies of album members and scaled photos (a member handed to the desktop's "open", the
// photos prepared for a make) hold what a password keeps from others. They live in a folder of
// this run that only the user can enter (0700, each file 0600). The folder is emptied when the
// working set is cleared and removed at exit; what a run that crashed or was killed left behind
// is removed at the next start.
//
// Each run's folder holds a lock file while the run lives, so that a second program running at
// the same time keeps its copies.

#include "core/common/Result.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace lyalbum::shell {

class PrivateCopies {
public:
    // parentFolder holds the folders of every run (ends with "/"); nothing is made until needed.
    PrivateCopies(QString parentFolder, QString runStamp);
    ~PrivateCopies();
    PrivateCopies(const PrivateCopies&) = delete;
    PrivateCopies& operator=(const PrivateCopies&) = delete;

    // This run's folder (ending with "/"), made on first use.
    Result<QString> folder();
    // Deletes every copy of this run (the working set was cleared); the folder stays.
    void removeCopies();
    // Deletes this run's folder (the program ends).
    void removeFolder();

    // Makes a file readable and writable by its owner only.
    static bool restrictToOwner(const QString& path);
    // Deletes the folders of runs that are no longer running.
    static void removeLeftovers(const QString& parentFolder);

private:
    QString parent_;
    QString runStamp_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace lyalbum::shell
