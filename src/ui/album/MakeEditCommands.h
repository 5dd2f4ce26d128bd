#pragma once
// The album commands that write: making an album (FrmPsd_Add) and editing names, notes and
// the password (FrmChgName).

#include "AlbumCommandParts.h"

#include "core/album/AlbumCrypto.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

namespace lyalbum::ui {

class FrmChgName;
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
    void makeAlbum();
    // "修改照片名称、文字说明和相册密码..." and a Ctrl-press on the list or a thumbnail: the
    // selected item's name and note, and for an album member its album's password.
    void editSelected();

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

    AlbumCommandParts parts_;
    OpenExtractCommands& openCommands_;
    MemoBox& notes_;
    std::function<QString()> albumNameProposal_;
    MakeDialogRunner runMakeDialog_;
    EditDialogRunner runEditDialog_;
    album::KdfLimits kdfLimits_ = album::kDefaultKdfLimits;
};

} // namespace lyalbum::ui
