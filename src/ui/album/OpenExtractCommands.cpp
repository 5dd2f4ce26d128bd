/*
 * Opens albums into the working set and lends the keys of password albums to other commands.
 * openAlbum takes or asks for a path and hands it to loadWithPassword. That method reads the
 * index, reuses a key from the keyring or runs the password prompt, authenticates the index and
 * asks the workset view to load. The load's callback starts the first new song and records the
 * album in openedAlbums_. accessAlbum and keyFor serve other commands through the same keyring
 * check, while commandLine_, commandLineSpent_, promptCloseCount_, endRequested_ and programEnded_
 * decide whether closing a password prompt ends the program.
 */
#include "OpenExtractCommands.h"

#include "FrmPsd.h"
#include "MakeLocation.h"
#include "OpenFolders.h"

#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/names/SongNames.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "platform/Desktop.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/workset/WorksetView.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

namespace lyalbum::ui {

namespace {

// Empty stays empty; any other path is made absolute, so one album reached by different spellings
// matches in openedAlbums_ and the keyring.
QString absolutePath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

// Rows count from 0 and items from 1, so row r is item r + 1. The search covers rows from fromRow
// onwards, with a negative fromRow counting as 0. With fromRow 3 and the first song at item 6 it
// returns 5; with no song it returns -1.
int firstMusicRow(const workset::WorkingSet& set, int fromRow) {
    for (int n = std::max(fromRow, 0) + 1; n <= set.count(); ++n) {
        if (names::isSongName(set.item(n).rowText))
            return n - 1;
    }
    return -1;
}

OpenExtractCommands::OpenExtractCommands(const AlbumCommandParts& parts, QObject* parent)
    : QObject(parent), parts_(parts), work_(this, tasks::WorkerLane::LongWork) {}

OpenExtractCommands::~OpenExtractCommands() = default;

QString OpenExtractCommands::albumStartFolder() const {
    const QString stored = parts_.context.settings().read(u"Default", u"上次相册目录");
    // Only a stored drive needs the volumes looked at.
    const bool named = stored.isEmpty() || stored == make::kDesktopChoice || stored == make::kDocumentsChoice;
    // For a custom folder the last fixed drive is passed as well; the named choices pass an empty
    // drive.
    return ui::albumStartFolder(stored, parts_.context.folders(),
                                named ? QString() : parts_.desktop.lastFixedDrive());
}

QString OpenExtractCommands::chooseFile(const QString& startFolder, const QString& kind) {
    const QString start =
        startFolder.isEmpty() ? parts_.context.settings().read(u"Default", u"上次目录") : startFolder;
    const auto request = openFileRequest(kind, start);
    if (!request)
        return {};
    // The window is busy while the file dialog is open; only the first chosen file is returned.
    const BusyGuard busy(parts_.busy);
    const QStringList chosen = parts_.prompts.openFiles(*request);
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

void OpenExtractCommands::openAlbum(const QString& path, std::function<void(int added)> opened) {
    const auto nothingOpened = [&opened] {
        if (opened)
            opened(0);
    };
    // Not while an album is written or another one opens.
    if (parts_.busy.isBusy())
        return nothingOpened();
    const QString start = albumStartFolder();
    QString albumPath = path;
    if (albumPath.isEmpty()) {
        albumPath = chooseFile(start, QStringLiteral("alb"));
        if (albumPath.isEmpty())
            return nothingOpened();
    }
    albumPath = absolutePath(albumPath);
    lblFJ_ = albumPath;
    if (!QFileInfo(albumPath).isFile())
        return nothingOpened();

    // Only the prompt of an album named alone on the command line, while starting, may end the
    // program: the user declined the one thing the program was started for.
    const QStringList& commandLine = commandLine_;
    // True only before startup completes, when the command line holds exactly one entry and that
    // entry names this album.
    const bool commandLineAlbum = !parts_.state.startupComplete() && commandLine.size() == 1 &&
                                  absolutePath(commandLine.constFirst()) == albumPath;
    // The count before loading is the first row of this album's items, where the song search
    // starts.
    const int before = parts_.set.count();
    loadWithPassword(albumPath, commandLineAlbum,
                     [this, albumPath, before, opened = std::move(opened)](LoadResult loaded, int added) {
                         // Set when closing the prompt ended the program: nothing more is done and
                         // opened is not called.
                         if (programEnded_)
                             return;
                         // A song starts only from the rows this album added.
                         if (added > 0)
                             startFirstSong(before);
                         // A file that turned out not to be an album was never opened: the make
                         // dialog must not offer its name, or making an album could replace it.
                         if (loaded != LoadResult::Unreadable)
                             rememberOpened(albumPath);
                         if (opened)
                             opened(added);
                     });
}

bool OpenExtractCommands::opening() const {
    return parts_.worksetView.openingAlbum();
}

void OpenExtractCommands::settleOpening() {
    // The end of one open may start the next (a drop or a command line of several albums).
    while (parts_.worksetView.openingAlbum())
        parts_.worksetView.settleAlbum();
}

void OpenExtractCommands::loadWithPassword(const QString& albumPath, bool commandLineAlbum,
                                           const std::function<void(LoadResult, int added)>& finish) {
    auto index = album::readAlbumIndex(albumPath);
    if (!index) {
        showOpenError(index.error());
        return finish(LoadResult::Unreadable, 0);
    }
    const album::AlbumKey* key = nullptr;
    if (index->hasPassword()) {
        key = rememberedKey(albumPath, index.value());
        if (!key) {
            Error refusal;
            // No usable remembered key, so the prompt decides. Refused shows the error and counts
            // as unreadable, and a closed prompt cancels without a message. An unlock leaves the
            // key in the keyring, which the next lines read back.
            const PromptOutcome outcome = askPassword(albumPath, index.value(), commandLineAlbum, refusal);
            if (outcome == PromptOutcome::Refused) {
                showOpenError(refusal);
                return finish(LoadResult::Unreadable, 0);
            }
            if (outcome == PromptOutcome::Closed)
                return finish(LoadResult::Cancelled, 0);
            key = parts_.context.keyring().key(albumPath);
        }
        // Every name and note must authenticate before a single member is appended: a damaged
        // album never gives a partial or misaligned set of items.
        const auto unlocked = album::unlockIndex(std::move(index).value(), *key);
        if (!unlocked) {
            showOpenError(unlocked.error());
            return finish(LoadResult::Unreadable, 0);
        }
    }
    parts_.title.showTitle(kProgramTitle + QStringLiteral(" - ") + QFileInfo(albumPath).fileName());
    // key is null for an album without a password; finish reports Loaded with the count the view
    // adds.
    parts_.worksetView.loadAlbum(albumPath, key, [finish](int added) { finish(LoadResult::Loaded, added); });
}

void OpenExtractCommands::showOpenError(const Error& error) {
    switch (error.kind) {
    case ErrorKind::Damaged:
        parts_.prompts.message(PromptIcon::Exclamation, album::damagedMessage(), QStringLiteral("错误"));
        break;
    case ErrorKind::NotRecognised:
        parts_.prompts.message(PromptIcon::Exclamation, album::notRecognisedMessage());
        break;
    default:
        parts_.prompts.message(PromptIcon::Critical, error.message, QStringLiteral("出错了"));
        break;
    }
}

void OpenExtractCommands::rememberOpened(const QString& albumPath) {
    if (!openedAlbums_.contains(albumPath))
        openedAlbums_.append(albumPath);
    currentOpenedAlbum_ = static_cast<int>(openedAlbums_.size()) - 1;
}

void OpenExtractCommands::startFirstSong(int fromRow) {
    const int row = firstMusicRow(parts_.set, fromRow);
    if (row >= 0)
        startSongOncePlayerExists(row);
}

void OpenExtractCommands::startSongOncePlayerExists(int row) {
    Q_EMIT songStartRequested(row);
}

// A new working set forgets the opened albums, the current index, lblFJ_ and every remembered key.
void OpenExtractCommands::clearForNewWorkingSet() {
    openedAlbums_.clear();
    currentOpenedAlbum_ = -1;
    lblFJ_.clear();
    parts_.context.keyring().clear();
}

// A remembered key is returned only while the index has a key record with the same albumId;
// otherwise the key is dropped from the keyring and null is returned.
const album::AlbumKey* OpenExtractCommands::rememberedKey(const QString& albumPath,
                                                          const album::AlbumIndex& index) {
    album::Keyring& keyring = parts_.context.keyring();
    const album::AlbumKey* key = keyring.key(albumPath);
    if (!key)
        return nullptr;
    // An album made anew under the same name has a key of its own.
    if (!index.keyRecord || key->albumId != index.keyRecord->albumId) {
        keyring.forget(albumPath);
        return nullptr;
    }
    return key;
}

// The path is made absolute so keyring lookups match those of openAlbum. No password gives
// NotNeeded with a null key, and a remembered or newly accepted key gives Unlocked. A closed
// prompt gives Cancelled, and a read failure or refusal gives Unreadable with its error.
AlbumAccess OpenExtractCommands::accessAlbum(const QString& albumPath) {
    const QString path = absolutePath(albumPath);
    auto index = album::readAlbumIndex(path);
    if (!index)
        return {AlbumAccess::State::Unreadable, nullptr, index.error()};
    if (!index->hasPassword())
        return {AlbumAccess::State::NotNeeded, nullptr, {}};
    if (const album::AlbumKey* key = rememberedKey(path, index.value()))
        return {AlbumAccess::State::Unlocked, key, {}};
    Error refusal;
    switch (askPassword(path, index.value(), false, refusal)) {
    case PromptOutcome::Unlocked:
        return {AlbumAccess::State::Unlocked, parts_.context.keyring().key(path), {}};
    case PromptOutcome::Closed:
        return {AlbumAccess::State::Cancelled, nullptr, {}};
    case PromptOutcome::Refused:
        break;
    }
    return {AlbumAccess::State::Unreadable, nullptr, refusal};
}

// Null for every state but Unlocked; the error of an unreadable album is dropped, so the caller
// only learns that no key is available.
const album::AlbumKey* OpenExtractCommands::keyFor(const QString& albumPath) {
    return accessAlbum(albumPath).key;
}

OpenExtractCommands::PromptOutcome OpenExtractCommands::askPassword(const QString& albumPath,
                                                                    const album::AlbumIndex& index,
                                                                    bool commandLineAlbum, Error& refusal) {
    // The check derives the key off the window's thread; what it unlocks is kept here once the
    // prompt is done.
    struct Unlocked {
        std::optional<album::AlbumKey> key;
        album::SecureBytes password;
        Error refusal;
    };
    // Shared with the check, which holds a copy of the pointer, so what the check stores is still
    // reachable here after exec returns.
    auto unlocked = std::make_shared<Unlocked>();
    const auto check = [&index, unlocked](const album::SecureBytes& password) {
        auto key = album::unlockAlbum(index, password);
        if (key) {
            unlocked->key = std::move(key).value();
            // The password is cloned so the keyring later gets a copy of its own.
            unlocked->password = password.clone();
            return PasswordCheck::Accepted;
        }
        // A wrong password is told apart from other failures; only the error of another failure is
        // kept for the caller.
        if (key.error().kind == ErrorKind::WrongPassword)
            return PasswordCheck::Wrong;
        unlocked->refusal = key.error();
        return PasswordCheck::Refused;
    };
    FrmPsd prompt(albumDisplayName(albumPath), check, parts_.prompts, parts_.context.folders(),
                  parts_.desktop, &parts_.window);
    prompt.setCloseHandler([this, commandLineAlbum] { return promptClosed(commandLineAlbum); });
    Q_EMIT passwordPromptShown(prompt);
    const int result = prompt.exec();
    // Accepted with a key: the key and password move into the keyring. The command line then
    // counts as spent, so later prompt closes no longer count toward ending the program.
    if (result == QDialog::Accepted && unlocked->key) {
        parts_.context.keyring().remember(albumPath, std::move(*unlocked->key),
                                          std::move(unlocked->password));
        commandLineSpent_ = true;
        return PromptOutcome::Unlocked;
    }
    if (result == FrmPsd::Refused) {
        refusal = unlocked->refusal;
        return PromptOutcome::Refused;
    }
    // Any other close ends the program only when promptClosed set endRequested_, and programEnded_
    // lets the signal go out once.
    if (endRequested_ && !programEnded_) {
        programEnded_ = true;
        Q_EMIT programEndRequested();
    }
    return PromptOutcome::Closed;
}

bool OpenExtractCommands::commandLineStillSet() const {
    return !commandLineSpent_ && !commandLine_.isEmpty();
}

// Always lets the prompt close. Only the first close while the command line is unspent counts,
// since that close marks it spent. With one album on the command line, that close makes the count
// 1 and requests the end; with two, 1 never equals 2, so nothing ends.
bool OpenExtractCommands::promptClosed(bool commandLineAlbum) {
    // While the program is exiting the prompt simply goes with the other windows.
    if (parts_.state.exiting())
        return true;
    if (commandLineStillSet()) {
        ++promptCloseCount_;
        commandLineSpent_ = true;
        const auto albumCount = commandLine_.size();
        if (commandLineAlbum && albumCount > 0 && promptCloseCount_ == albumCount)
            endRequested_ = true; // ended once the prompt is gone
    }
    return true;
}

} // namespace lyalbum::ui
