// The edit command: the selected item's name and note, and for a member of an album its
// album's password, through FrmChgName.
#include "MakeEditCommands.h"

#include "FrmChgName.h"
#include "OpenExtractCommands.h"

#include "core/album/AlbumEdit.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/album/RenameRules.h"
#include "core/names/SongNames.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/NotesBox.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/workset/WorksetView.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace lyalbum::ui {

// Does nothing while the window is busy. For an album member, the album is read and opened first,
// so that a bad reference, a refused key or a missing member stops the command before the dialog
// appears.
void MakeEditCommands::editSelected() {
    if (parts_.busy.isBusy())
        return;
    workset::WorkingSet& set = parts_.set;
    shell::AppContext& context = parts_.context;
    Prompts& prompts = parts_.prompts;
    if (set.isEmpty()) {
        prompts.message(PromptIcon::Exclamation, QStringLiteral("还木有任何照片（音乐）"));
        return;
    }
    // Items are numbered from 1, so anything below 1 means nothing is selected.
    const int n = parts_.worksetView.selectedItem();
    if (n < 1) {
        prompts.message(PromptIcon::Exclamation, QStringLiteral("还木有照片(音乐)被选中~~"));
        return;
    }

    ChgNameSetup setup;
    setup.number = n;
    setup.name = set.itemName(n);
    setup.note = set.record(n, workset::Record::Note);
    setup.background = dialogBackground();
    const bool member = set.isAlbumMember(n);
    if (member) {
        const auto reference = set.albumReference(n);
        if (!reference) {
            prompts.message(PromptIcon::Critical, QStringLiteral("无法读取这个文件所在的相册。"));
            return;
        }
        const QString& path = reference->albumPath;
        const auto index = album::readAlbumIndex(path);
        if (!index) {
            prompts.message(PromptIcon::Critical, path + u'\n' + index.error().message);
            return;
        }
        // The key stays null for an album without a password.
        const album::AlbumKey* key = nullptr;
        if (index->hasPassword()) {
            key = openCommands_.keyFor(path);
            // No key means no password was given, so the command ends without a message.
            if (!key)
                return;
        }
        const auto opened = album::openAlbum(path, key);
        if (!opened) {
            prompts.message(PromptIcon::Critical, path + u'\n' + opened.error().message);
            return;
        }
        // The ordinal counts from 1 within the album's members.
        if (reference->ordinal < 1 || reference->ordinal > opened->members.size()) {
            prompts.message(PromptIcon::Critical,
                            path + u'\n' + QStringLiteral("相册中没有第%1个文件。").arg(reference->ordinal));
            return;
        }
        // The working set's note wins; the album's stored note is used only when that note is
        // empty.
        if (setup.note.isEmpty())
            setup.note = opened->members[reference->ordinal - 1].note;
        setup.number = reference->ordinal;
        setup.albumMember = true;
        setup.albumPath = path;
        setup.albumHasPassword = index->hasPassword();
        if (setup.albumHasPassword)
            setup.password = context.keyring().password(path);
    }

    FrmChgName dialog(setup, prompts, &parts_.window);
    // This is read before the reset on the next line. editAlbumMember needs it to tell whether
    // empty fields keep the password.
    const bool passwordKnown = setup.password.has_value();
    setup.password.reset(); // it lives on only in the masked fields
    if (member) {
        // Members are checked by the album's rules against the old name.
        dialog.nameProblem = [oldName = setup.name](const QString& name) {
            return album::memberRenameProblem(oldName, name);
        };
    } else {
        // The source folder is joined to the name exactly as it is stored.
        const QString folder = set.item(n).source;
        const QString oldName = setup.name;
        dialog.nameProblem = [folder, oldName](const QString& name) {
            if (const QString problem = album::nameCharacterProblem(name); !problem.isEmpty())
                return problem;
            // Never over another file: a rename only ever takes a free name.
            if (name != oldName && QFileInfo::exists(folder + name))
                return QStringLiteral("这个文件夹里已经有同名的文件了：\n%1\n请换一个名字。")
                    .arg(folder + name);
            return QString();
        };
    }
    dialog.activate();
    // The window stays where it is under the dialog, which is modal over it.
    if (runEditDialog_)
        runEditDialog_(dialog);
    else
        dialog.exec();
    // A cancelled dialog changes nothing.
    if (!dialog.confirmed())
        return;
    if (member)
        editAlbumMember(n, dialog, setup.albumHasPassword, passwordKnown);
    else
        editDiskFile(n, dialog);
}

// The note is stored before the rename. If the rename fails, the new note stays and the old name
// is kept.
void MakeEditCommands::editDiskFile(int n, FrmChgName& dialog) {
    workset::WorkingSet& set = parts_.set;
    const QString oldName = set.itemName(n);
    const QString newName = dialog.newName();
    const QString note = dialog.note();
    notes_.setText(note);
    set.setRecord(n, workset::Record::Note, note);
    if (newName != oldName) {
        const QString folder = set.item(n).source;
        // QFile::rename never replaces a file that took the name meanwhile.
        if (!QFile::rename(folder + oldName, folder + newName)) {
            parts_.prompts.message(
                PromptIcon::Critical,
                QStringLiteral("无法把文件\n%1\n改名为：%2").arg(folder + oldName, newName));
            return;
        }
        const QString rowText = set.item(n).rowText;
        // The row keeps its text up to and including the first ')'. For example, "(3)old.jpg"
        // becomes "(3)new.jpg". With no ')', the row becomes just the new name.
        set.setRowText(n, rowText.left(rowText.indexOf(u')') + 1) + newName);
        followRenamedSong(folder + oldName, folder + newName);
    }
    dialog.hide();
    parts_.prompts.message(
        PromptIcon::Information,
        QStringLiteral("名称更改为：") + newName + QStringLiteral("\n\n") +
            (note.isEmpty() ? QStringLiteral("木有文字说明") : QStringLiteral("文字说明为：") + note));
}

void MakeEditCommands::editAlbumMember(int n, FrmChgName& dialog, bool hadPassword, bool passwordKnown) {
    workset::WorkingSet& set = parts_.set;
    shell::AppContext& context = parts_.context;
    album::Keyring& keyring = context.keyring();
    const auto reference = set.albumReference(n);
    if (!reference)
        return;
    const QString path = reference->albumPath;
    const QString oldName = set.itemName(n);
    const QString newName = dialog.newName();
    const QString note = dialog.note();
    album::SecureBytes newPassword = dialog.takeNewPassword();
    notes_.setText(note);
    set.setRecord(n, workset::Record::Note, note);

    // Empty fields keep a password nobody showed; a shown one changes when it differs.
    const bool passwordChanged =
        hadPassword && passwordKnown
            ? !(newPassword == album::SecureBytes::fromText(keyring.password(path).value_or(QString())))
            : !newPassword.isEmpty();
    // The key is cloned so the worker owns its own copy.
    std::optional<album::AlbumKey> key;
    if (const album::AlbumKey* known = keyring.key(path))
        key = known->clone();
    dialog.hide();

    // The album is rewritten off the window's thread: a new password's key takes a moment.
    struct EditJob {
        QString path;
        int ordinal = 0;
        QString newName;
        QString note;
        album::SecureBytes newPassword;
        std::optional<album::AlbumKey> key;
        album::KdfLimits kdfLimits;
    };
    struct EditOutcome {
        std::optional<Error> error;
        bool listChanged = false;
        bool passwordChanged = false;
        std::optional<album::AlbumKey> newKey;
    };
    // The job is shared by the worker and the completion handler.
    auto job = std::make_shared<EditJob>();
    job->path = path;
    job->ordinal = reference->ordinal;
    job->newName = newName;
    job->note = note;
    job->newPassword = std::move(newPassword);
    job->key = std::move(key);
    job->kdfLimits = kdfLimits_;
    // busy_ is emplaced over the window's busy flag before the work starts; workDone runs when the
    // result arrives.
    busy_.emplace(parts_.busy);
    work_.run<EditOutcome>(
        [job, passwordChanged](tasks::TaskControl&) {
            EditOutcome outcome;
            // The key is null for an album without a password.
            const album::AlbumKey* albumKey = job->key ? &*job->key : nullptr;
            // Read again: the dialog was open for as long as the user liked.
            const auto opened = album::openAlbum(job->path, albumKey);
            if (!opened) {
                outcome.error = Error{opened.error().kind, job->path + u'\n' + opened.error().message};
                return outcome;
            }
            // A member that has vanished gives an empty outcome: no error and no change, so
            // nothing is reported.
            if (job->ordinal < 1 || job->ordinal > opened->members.size())
                return outcome;
            const album::Member& stored = opened->members[job->ordinal - 1];
            // Both sides are compared as they would be stored, so an edit that stores the same
            // text does not rewrite the list.
            outcome.listChanged = album::storableText(job->newName) != stored.name ||
                                  album::storableText(job->note) != stored.note;
            if (outcome.listChanged) {
                const auto rewritten =
                    album::rewriteListRecord(job->path, {job->ordinal, job->newName, job->note}, albumKey);
                if (!rewritten) {
                    outcome.error = rewritten.error();
                    return outcome;
                }
            }
            if (passwordChanged) {
                // The list is rewritten with the old key first. If the password change then fails,
                // the list edit has already happened.
                auto changed = album::changePassword(job->path, albumKey, job->newPassword, job->kdfLimits);
                if (!changed) {
                    outcome.error = changed.error();
                    return outcome;
                }
                outcome.passwordChanged = true;
                outcome.newKey = std::move(changed.value());
            }
            return outcome;
        },
        [this, n, job, oldName](EditOutcome outcome) {
            // The scope guard makes workDone run on every return.
            const auto done = qScopeGuard([this] { workDone(); });
            shell::AppContext& appContext = parts_.context;
            // The keyring is updated before errors are shown. An emptied password means the album
            // has none now, so its entry is forgotten.
            if (outcome.passwordChanged) {
                if (job->newPassword.isEmpty())
                    appContext.keyring().forget(job->path);
                else
                    appContext.keyring().remember(job->path, std::move(*outcome.newKey),
                                                  std::move(job->newPassword));
            }
            if (outcome.error) {
                parts_.prompts.message(PromptIcon::Critical, outcome.error->message);
                return;
            }
            workset::WorkingSet& items = parts_.set;
            // n can lie past the end if the set shrank while the job ran.
            const auto edited = n <= items.count() ? items.albumReference(n) : std::nullopt;
            // The row is the one edited unless the set changed meanwhile.
            if (outcome.listChanged && job->newName != oldName && edited && edited->albumPath == job->path &&
                edited->ordinal == job->ordinal) {
                const QString rowText = items.item(n).rowText;
                items.setRowText(n, rowText.left(rowText.indexOf(u')') + 1) + job->newName);
                // A played member is named as its copy in the settings folder would be.
                const QString folder = appContext.folders().settings();
                followRenamedSong(names::albumSongPath(folder, oldName, appContext.runStamp()),
                                  names::albumSongPath(folder, job->newName, appContext.runStamp()));
            }
            // While the program is exiting, no success message is shown.
            if ((outcome.listChanged || outcome.passwordChanged) && !parts_.state.exiting())
                parts_.prompts.message(PromptIcon::Information, QStringLiteral("相册已经更新：") + job->path);
        });
}

// Renames are passed on through the songRenamed signal, with full old and new paths.
void MakeEditCommands::followRenamedSong(const QString& oldPath, const QString& newPath) {
    Q_EMIT songRenamed(oldPath, newPath);
}

} // namespace lyalbum::ui
