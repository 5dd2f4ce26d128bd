#pragma once
// The album commands that write: making an album (FrmPsd_Add) and editing names, notes and
// the password (FrmChgName).

#include "AlbumCommandParts.h"

#include "core/album/AlbumCrypto.h"
#include "core/tasks/BackgroundTask.h"
#include "ui/common/WindowServices.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace lyalbum::ui {

class FrmChgName;
class FrmJD;
class FrmPsdAdd;
class MemoBox;
class OpenExtractCommands;

class MakeEditCommands : public QObject {
    Q_OBJECT
public:
    // albumNameProposal gives the name the make dialog starts with (the folder shown last).
    MakeEditCommands(const AlbumCommandParts& parts, OpenExtractCommands& openCommands, MemoBox& notes,
                     std::function<QString()> albumNameProposal, QObject* parent = nullptr);

    // Toolbar zone 1: the ticked items, in list order, into one album through the make dialog.
    // The album is written off the window's thread; the window stays busy until it is done.
    void makeAlbum();
    // "修改照片名称、文字说明和相册密码..." and a Ctrl-press on the list or a thumbnail: the
    // selected item's name and note, and for an album member its album's password (written off
    // the window's thread too).
    void editSelected();
    // An album is being made or edited.
    bool working() const { return work_.busy(); }
    // The name of the album being made (none while nothing is, or an edit runs), and the progress
    // window of the work, which a question about the work puts aside.
    std::optional<QString> albumBeingMade() const;
    FrmJD* progressWindow() const;

    // The tip line of the make dialog: "★共" rows "个文件，勾选的" ticked "个将被装入电子相册。".
    QString makeTipLine() const;

    // How a dialog is shown: modally by default; tests fill it in and press its buttons instead.
    using MakeDialogRunner = std::function<void(FrmPsdAdd&)>;
    using EditDialogRunner = std::function<void(FrmChgName&)>;
    void setMakeDialogRunner(MakeDialogRunner runner) { runMakeDialog_ = std::move(runner); }
    void setEditDialogRunner(EditDialogRunner runner) { runEditDialog_ = std::move(runner); }
    // How hard new passwords are hashed; tests choose the fastest.
    void setKdfLimits(album::KdfLimits limits) { kdfLimits_ = limits; }

Q_SIGNALS:
    // The current song's item was renamed: its path was oldPath and is newPath now.
    void songRenamed(const QString& oldPath, const QString& newPath);

private:
    // The toolbar's filler picture, which the dialogs stretch over their background.
    static QPixmap dialogBackground();
    // EditCommand.cpp
    void editDiskFile(int n, FrmChgName& dialog);
    void editAlbumMember(int n, FrmChgName& dialog, bool hadPassword, bool passwordKnown);
    // The player's song label follows a renamed song.
    void followRenamedSong(const QString& oldPath, const QString& newPath);
    // The end of a make or an edit: the progress window goes and the window is free again.
    void workDone();

    AlbumCommandParts parts_;
    OpenExtractCommands& openCommands_;
    MemoBox& notes_;
    std::function<QString()> albumNameProposal_;
    MakeDialogRunner runMakeDialog_;
    EditDialogRunner runEditDialog_;
    album::KdfLimits kdfLimits_ = album::kDefaultKdfLimits;
    // While a make or an edit runs.
    std::optional<BusyGuard> busy_;
    QPointer<FrmJD> progress_;
    std::optional<QString> makingName_;
    // Last: it goes first, waiting for its job.
    tasks::BackgroundTask work_;
};

} // namespace lyalbum::ui
