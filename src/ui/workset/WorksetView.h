#pragma once
// Keeps the list panel and the thumbnail strip of the main window in step with its working set, and carries
// out adding files, paging the strip, reordering and loading an album's members into the set.
//
// The working set is the truth: the view follows its signals, so a row, its tick, its thumbnail
// picture and its records always stay together. A tick changed by the user in the list goes back
// into the working set.

#include "core/tasks/BackgroundTask.h"
#include "core/tasks/PictureJobs.h"

#include "core/album/IndexTables.h"
#include "core/imaging/PictureDecode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lyalbum::album {
struct AlbumKey;
}
namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class AlbumShelf;
class WorkingSet;
} // namespace lyalbum::workset

namespace lyalbum::ui {

class BusyState;
class Canvas;
class ListPanel;
class ProgramState;
class Prompts;
class ReorderButtons;
class ThumbnailStrip;
class WindowTitle;

// The photos the picture area decodes to show them: the strip makes such a photo's thumbnail from
// that picture instead of decoding the photo a second time.
class ShownPictures {
public:
    // Being decoded now: its picture follows (WorksetView::shownPictureDecoded).
    virtual bool decodingForShow(const QString& path) const = 0;
    // Decoded, and the file unchanged since.
    virtual std::optional<imaging::DecodedPicture> shownPicture(const QString& path) const = 0;
    // Waits for the decodes running and delivers them (tests, benchmarks).
    virtual void settleShownPictures() = 0;

protected:
    ~ShownPictures() = default;
};

class WorksetView : public QObject {
    Q_OBJECT
public:
    WorksetView(ListPanel& list, ThumbnailStrip& strip, ReorderButtons& reorder, workset::WorkingSet& set,
                shell::AppContext& context, Prompts& prompts, BusyState& busy, WindowTitle& title,
                const ProgramState& state, QObject* parent = nullptr);
    ~WorksetView() override;

    // --- Adding files ---------------------------------------------------------------------------

    // The add-files dialog: several files at once, starting in startFolder, else "上次目录", else
    // the documents folder. An empty filter means the program's own two, "所有文件(*.*)" and the
    // supported files (the song patterns, "*.lrc" and the photo patterns), the second preselected; a filter
    // is a pattern list such as "*.jpg;*.bmp". Items 1 to 9 get their thumbnails drawn, later ones show
    // "点此刷新小图" until a redraw reaches them. One file chosen goes through addPath. The first new row is
    // selected and shown. Returns the folder of a multiple selection (without its closing "/"), else the
    // empty text. Many files are measured off the window's thread and their rows appended in order as they
    // come, the window busy meanwhile; added runs once the last row is in (at once for a few files).
    QString addThroughDialog(const QString& filter = {}, const QString& startFolder = {},
                             std::function<void()> added = {});
    // The same for paths already chosen (the dialog's answer); returns what addThroughDialog does.
    QString addChosenFiles(const QStringList& paths, std::function<void()> added = {});
    // Files are being added off the window's thread.
    bool adding() const { return adding_.busy(); }
    // Waits until they are all in (tests, benchmarks).
    void settleAdding() { adding_.wait(); }
    // One file (a drop, the command line, a single file from the dialog): its thumbnail is drawn
    // at once whatever its number. A path without a folder part is ignored. The selection stays.
    void addPath(const QString& path);
    // One line of a playlist (folder ending with "/", name): a music item whatever the name says,
    // its thumbnail deferred from item 10 on as the dialog does.
    void addPlaylistLine(const QString& folder, const QString& name);
    // Files dropped on the list, in order: ".alb" files go to the album opener, others are added.
    // While an album opens or files are added, a drop waits for it to end, so that rows never mix.
    void dropOnList(const QStringList& paths);

    // --- Loading an album -------------------------------------------------------------------------

    // Appends every member of an album as an item (source "base`path"), with its note as
    // "P"n"_Memo" and a thumbnail: items 1 to 9 of the list drawn, later photos pending.
    // key is the album's unlocked key (a password album), or nullptr. Shows the progress window
    // while it reads, the album's name in the title band, and at the end selects and shows the
    // first member, whatever rows came before it. A file
    // that is not an album is reported ("不认识的…"), and nothing is appended.
    // The members are read off the window's thread (with a copy of key) and their rows appended
    // in order as they come, the window busy meanwhile; opened gets the number of rows appended
    // once the last one is in (at once, with 0, for a file that is no album). An open stopped by
    // the end of the program ends without it.
    void loadAlbum(const QString& albumPath, const album::AlbumKey* key,
                   std::function<void(int added)> opened = {});
    // An album's members are being read.
    bool openingAlbum() const { return opening_.busy(); }
    // Waits until its last row is in (tests, benchmarks).
    void settleAlbum() { opening_.wait(); }

    // --- Selection --------------------------------------------------------------------------------

    // Selects item n (row n − 1), which runs the list's Click handling (the display).
    void selectItem(int n);
    // Selects item n and shows it, also when it was selected already.
    void showItem(int n);
    // Selects item n with the list-click suppression flag set: nothing is redrawn.
    void selectItemQuietly(int n);
    // ← and →: the previous or next item, shown as a click on its row would show it.
    void stepSelection(int direction);
    // The selected item number, 0 when none.
    int selectedItem() const;
    // Delete or "从清单中移除" on a row: the item leaves the working set (never the disk); the item
    // that takes its place (else the one before) is selected and shown.
    void removeItem(int row);

    // --- Thumbnail strip ------------------------------------------------------------------------

    // Thumbnail n (1 ≤ n ≤ count), else nullptr.
    Canvas* thumbnail(int n) const;
    // Draws up to maxCount pending thumbnails ("P"n"_SLT" not "Y") of the items that which accepts
    // (all when empty), in item order, writes "Y" for each and prints its name. Photos on disk go
    // through the file picture drawer, album photos are read from their album (the keyring gives
    // a password album's key), music, lyrics and other files get their icon. A pending item whose
    // file or album is missing counts toward maxCount but is not drawn. An album member is drawn
    // into the item that holds it now, whatever moves took it there (its member ordinal comes from
    // its own origin index; WorkingSet::itemWithOrigin finds the item of member m of an album
    // opened at base b: origin b + m − 1). Returns how many pending items were taken.
    int drawPendingThumbnails(int maxCount, const std::function<bool(int item)>& which = {});
    // Draws thumbnail n now, pending or not, as drawPendingThumbnails would; writes "Y".
    void drawThumbnail(int n);
    // The strip as the list's Click handling leaves it: thumbnail n at the strip's start with the
    // raised look, its neighbours laid out to both sides of it, all others flat.
    void showThumbnailFirst(int n);
    // The thumbnail with the raised look, 0 when none.
    int raisedThumbnail() const;
    // "<" (direction −1) and ">" (+1): every thumbnail moves by its own width, then up to ten
    // pending thumbnails are drawn from the first pending item on.
    void pageThumbnails(int direction);
    // Replaces item n by a file dropped on its thumbnail (only the first file counts).
    void replaceByDrop(int n, const QString& path);
    // Where a photo's thumbnail can come from the picture area's decode (null: never).
    void setShownPictures(ShownPictures* pictures) { shownPictures_ = pictures; }
    // The picture area's decode of path has ended: thumbnails waiting for it are made from it (or
    // decoded, when it failed).
    void shownPictureDecoded(const QString& path);

    // --- Reordering -----------------------------------------------------------------------------

    // Buttons 0 to 3 of CmdUpDown: to the top, up one, down one, to the bottom. No selection:
    // "还没有任何照片" with the title "嘿嘿".
    void moveSelected(int button);
    // "将" + the selected row's text + the button's action, e.g. "将(音乐)夜曲.mp3下移一个位置".
    QString moveToolTip(int button) const;

Q_SIGNALS:
    // Requests to the main window's commands, which belong to other parts of the program.
    void openAlbumRequested(const QString& albumPath);
    void editRequested();
    // The list's Click handling, run directly (a replaced item is shown anew).
    void showSelectedRequested();
    // The open-item operation on a row (a replaced song starts playing).
    void openItemRequested(int row);
    // The player's stop: the song playing is being replaced or removed.
    void stopSongRequested();
    // Playing goes on with the song of this row, whichever row is selected.
    void startSongRequested(int row);
    // The last item was removed: the picture area goes back to its welcome.
    void emptied();

private:
    // Following the working set.
    void itemAppended(int n);
    void itemChanged(int n);
    void itemMoved(int from, int to);
    void cleared();
    void listItemChanged(int row);

    // Adding. Paths holding a line break are told about (one message) and left out.
    QStringList admitPaths(const QStringList& paths);
    int roomLeft() const;
    // measured: the photo's size read beforehand (off the window's thread), else read now.
    void addDialogFile(const QString& folder, const QString& name, std::optional<QSize> measured = {});
    // The end of adding files: the window is free again and the first new row is shown.
    void finishAdding(int before, const std::function<void()>& added);
    // Drops that waited for an add or an open, one after the other.
    void followDrops();

    // Opening an album: what the worker read of member ordinal (the whole bytes of one of the
    // first nine items, else a photo's size), appended as an item.
    struct MemberRead {
        int ordinal = 0;
        album::Member member;
        std::optional<QSize> size;
        std::optional<QByteArray> bytes;
    };
    void appendAlbumMember(const QString& albumPath, int base, const MemberRead& read);
    void showWhileOpening(int n);

    // The strip.
    bool drawThumbnailWith(int n, workset::AlbumShelf& albums);
    void thumbnailPressed(int n, Qt::KeyboardModifiers modifiers);
    void thumbnailDoubleClicked(int n);

    // Thumbnails of photos are decoded on worker threads: the box shows the photo's name at once and
    // its picture when it arrives, unless the item has gone or changed by then. A thumbnail that
    // moves with its item gets its picture at its new place.
    using ThumbnailWork = std::function<std::optional<imaging::DecodedPicture>()>;
    enum class ThumbnailFit { File, Fitted };
    // Clears thumbnail n to its placeholder and starts decoding its picture, to be captioned so
    // when it arrives; the photo's size from its header, 0 × 0 when it is not a readable picture
    // (then nothing is decoded). The picture is drawn only if item n (wherever it has moved) is
    // still that file or that album member (workset::albumMemberKey) when it arrives.
    QSize startFileThumbnail(int n, const QString& path, const QString& caption);
    QSize startMemberThumbnail(int n, const QByteArray& bytes, const QString& identity,
                               const QString& caption);
    // A song's thumbnail is its kind icon, then its own cover when it has one: read on a worker
    // from the file, or from the album member in memory (with a copy of the album's key).
    void startSongCover(int n, const QString& caption);
    // ifNothing(n) runs when the work gives no picture and item n is still the same.
    void awaitThumbnail(int n, ThumbnailWork work, ThumbnailFit fit, const QString& identity,
                        const QString& caption, std::function<void(int n)> ifNothing = {});
    // A photo's thumbnail that neither the cache nor the file's preview holds: from the shown
    // picture when there is or will be one, else decoded.
    void decodeFileThumbnail(int n, const QString& path, const QString& caption);
    void thumbnailArrived(quint64 ticket, ThumbnailFit fit, const imaging::DecodedPicture& picture);
    // What an answer for item n must still find there: its file, or its album and member
    // (workset::albumMemberKey).
    QString thumbnailIdentity(int n) const;

public:
    // Thumbnails asked for and not arrived yet; waiting for all of them (tests, benchmarks).
    int thumbnailsInFlight() const { return jobs_.unanswered(); }
    void settleThumbnails();

private:
    struct AwaitedThumbnail {
        quint64 ticket = 0; // 0: nothing awaited
        QString identity;
        QString caption; // printed over the picture when it arrives
        std::function<void(int n)> ifNothing;
        bool waitsForShown = false; // no job: the shown picture of identity is awaited
    };

    ListPanel& list_;
    ThumbnailStrip& strip_;
    workset::WorkingSet& set_;
    shell::AppContext& context_;
    Prompts& prompts_;
    BusyState& busy_;
    WindowTitle& title_;
    const ProgramState& state_;
    bool loading_ = false;
    // Element n: the picture thumbnail n waits for (element 0 unused).
    std::vector<AwaitedThumbnail> awaited_{1};
    quint64 lastTicket_ = 0;
    ShownPictures* shownPictures_ = nullptr;
    tasks::PictureJobs jobs_;
    QStringList waitingDrops_;
    // Last: they go first, waiting for their jobs.
    tasks::BackgroundTask opening_;
    tasks::BackgroundTask adding_;
};

} // namespace lyalbum::ui
