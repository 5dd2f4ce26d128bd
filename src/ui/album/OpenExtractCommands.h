#pragma once
// The album commands that read: opening an album (the open-file dialog and the password prompt
// FrmPsd), extracting all members and copying the selected item out. It also keeps what the
// window knows about opened albums (list_OpenedAlb, lblFJ) and gives other commands an album's
// key, asking for the password when this run has not unlocked the album yet.

#include "AlbumCommandParts.h"

#include "core/common/Result.h"
#include "core/tasks/BackgroundTask.h"
#include "ui/common/WindowServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lyalbum::album {
struct AlbumKey;
struct AlbumIndex;
} // namespace lyalbum::album

namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class FrmPsd;

// What it takes to read an album's members.
struct AlbumAccess {
    enum class State {
        NotNeeded,  // an album without password: no key
        Unlocked,   // key points at the keyring's key
        Cancelled,  // the user closed the password prompt
        Unreadable, // not an album, damaged, or not readable: error says which
    };
    State state = State::Unreadable;
    const album::AlbumKey* key = nullptr;
    Error error;
    bool ok() const { return state == State::NotNeeded || state == State::Unlocked; }
};

class OpenExtractCommands : public QObject {
    Q_OBJECT
public:
    explicit OpenExtractCommands(const AlbumCommandParts& parts, QObject* parent = nullptr);
    ~OpenExtractCommands() override;

    // --- Opening ----------------------------------------------------------------------------

    // The open command. An empty path asks for the album with the open-file dialog. The album's
    // members are appended to the working set (a password album only after its password), off
    // the window's thread; once the last row is in, the first song among them starts. opened
    // then gets the number of rows appended (0 when nothing was: cancelled, refused, unreadable,
    // busy). It is not called when the program ends meanwhile.
    void openAlbum(const QString& path, std::function<void(int added)> opened = {});
    // An album's members are being appended.
    bool opening() const;
    // Waits until the album being opened is in (tests, benchmarks).
    void settleOpening();
    // The open-file dialog of kind "alb" or "lylst" (any case), starting in startFolder, else in
    // Default / 上次目录. The busy flag is set while it is open. The chosen path, or empty.
    QString chooseFile(const QString& startFolder, const QString& kind);
    // Where the album dialog starts, from Default / 上次相册目录.
    QString albumStartFolder() const;

    // list_OpenedAlb: every album opened in this run, each once, in the order first opened.
    const QStringList& openedAlbums() const { return openedAlbums_; }
    // The selected row of list_OpenedAlb (the last one), −1 when it is empty.
    int currentOpenedAlbum() const { return currentOpenedAlbum_; }
    // lblFJ: the path of the album opened last (being opened), empty after clearing.
    const QString& lastOpenedAlbum() const { return lblFJ_; }
    // Clearing the working set (CSH): forgets the opened albums and wipes every key of this run.
    void clearForNewWorkingSet();

    // --- Keys -------------------------------------------------------------------------------

    // The key of a password album: the keyring's, else the password prompt is shown (as often as
    // the user likes) and what it unlocks is remembered. nullptr for an album without password,
    // and when the prompt was closed or the album cannot be read; accessAlbum tells these apart.
    const album::AlbumKey* keyFor(const QString& albumPath);
    AlbumAccess accessAlbum(const QString& albumPath);

    // --- Extracting -------------------------------------------------------------------------

    // Every member of an album chosen with the open-file dialog into a folder chosen with the
    // folder browser ("请选择："): into that folder & the album's file name & "/".
    void extractAll();
    // The selected item into the extraction folder: a file on disk is copied, an album member is
    // extracted.
    void copySelected();
    // The files are written off the window's thread; the window stays busy meanwhile.
    bool working() const { return work_.busy(); }

    // What the command line named (each argument one path; "0" alone counts as nothing): closing
    // the password prompt of its only album ends the program.
    void setCommandLine(const QStringList& paths) { commandLine_ = paths; }
    bool programEnded() const { return programEnded_; }

Q_SIGNALS:
    // A password prompt is about to run modally.
    void passwordPromptShown(lyalbum::ui::FrmPsd& prompt);
    // The prompt of the command line's only album was closed: the program ends.
    void programEndRequested();
    // Opening an album starts the song of this row (0-based).
    void songStartRequested(int row);

private:
    enum class PromptOutcome { Unlocked, Closed, Refused };
    enum class LoadResult { Loaded, Cancelled, Unreadable };

    // Asks for the password of a locked album; a closed prompt of the command line's album may
    // end the program.
    PromptOutcome askPassword(const QString& albumPath, const album::AlbumIndex& index, bool commandLineAlbum,
                              Error& refusal);
    bool promptClosed(bool commandLineAlbum);
    bool commandLineStillSet() const;
    // The key the keyring holds for this album, when it still fits the album's key record.
    const album::AlbumKey* rememberedKey(const QString& albumPath, const album::AlbumIndex& index);

    // Open, step 4: reads the album, asks for the password, appends the members; finish gets the
    // outcome and the rows appended, once they are in.
    void loadWithPassword(const QString& albumPath, bool commandLineAlbum,
                          const std::function<void(LoadResult, int added)>& finish);
    void showOpenError(const Error& error);
    void showExtractError(const Error& error);
    void rememberOpened(const QString& albumPath);
    // Open, step 5: the player starts the first song from row fromRow (0-based) on.
    void startFirstSong(int fromRow);
    // Asks the player to start the song of a row.
    void startSongOncePlayerExists(int row);

    AlbumCommandParts parts_;
    QStringList commandLine_;
    QStringList openedAlbums_;
    int currentOpenedAlbum_ = -1;
    QString lblFJ_;
    int promptCloseCount_ = 0;
    bool commandLineSpent_ = false;
    bool endRequested_ = false;
    bool programEnded_ = false;
    std::optional<BusyGuard> busy_; // while an extraction runs
    // Last: it goes first, waiting for its job.
    tasks::BackgroundTask work_;
};

// The first song row from fromRow (0-based) on (names::isSongName), −1 when there is none.
int firstMusicRow(const workset::WorkingSet& set, int fromRow = 0);

} // namespace lyalbum::ui
