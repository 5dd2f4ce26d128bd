/*
 * Shows whatever the list selects: showSelectedItem checks the start-up and suppression state,
 * moves the strip to the row's thumbnail and hands the 1-based item to showDiskItem or
 * showAlbumItem, which branch by kind to the music panel, the lyrics page, the photo drawing or
 * the file panel and then fill the notes box. The constructor wires the zoom bar, the two tickers,
 * the event filters on the picture and the area, and the prefetched decodes, both to
 * shownPhotoArrived and to the workset view, which takes its shown pictures from this viewer.
 * openItem and openSelectedItem hand other files to the desktop, an album member through a private
 * copy made first.
 */
#include "Viewer.h"

#include "DisplayText.h"
#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "PictureArea.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "platform/Desktop.h"
#include "ui/common/Canvas.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/NotesBox.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include <QFile>
#include <QFileInfo>

namespace lyalbum::ui {

namespace {

using workset::ItemKind;
using workset::Record;

// In milliseconds: one slideshow step a second, and a zoom bar tick every 40 ms.
constexpr int kSlideshowInterval = 1000;
constexpr int kZoomBarInterval = 40;

} // namespace

Viewer::Viewer(const ViewerPanels& panels, WorksetView& worksetView, workset::WorkingSet& set,
               shell::AppContext& context, Prompts& prompts, platform::Desktop& desktop,
               const ViewerServices& services, const tasks::TickerFactory& makeTicker, QObject* parent)
    : QObject(parent), area_(panels.area), lyrics_(panels.lyrics), list_(panels.list), notes_(panels.notes),
      worksetView_(worksetView), set_(set), context_(context), prompts_(prompts), desktop_(desktop),
      services_(services) {
    connect(&area_.zoomBar(), &ZoomBar::commandChosen, this, &Viewer::zoomCommand);
    timer1_ = makeTicker(kSlideshowInterval);
    timer1_->onTick = [this] { slideshowTick(); };
    timerZoom_ = makeTicker(kZoomBarInterval);
    timerZoom_->onTick = [this] { slideZoomBar(); };

    // With mouse tracking on, pointer moves with no button down also reach eventFilter, for both
    // the picture and the area around it.
    area_.picture().setMouseTracking(true);
    area_.picture().installEventFilter(this);
    area_.setMouseTracking(true);
    area_.installEventFilter(this);
    watchedPicture_ = &area_.picture();
    connect(&list_, &ListPanel::pointerMovedOverList, this, [this] {
        if (!slideshowRunning())
            services_.highlight.hideToolbarHighlight();
        // The tooltip depends on whether the list has rows: an empty list invites picking or
        // dropping files.
        list_.setListToolTip(list_.rowCount() > 0
                                 ? QStringLiteral("双击mp3音乐即可播放")
                                 : QStringLiteral("点击上面第一个按钮选取或拖放图片、音乐及歌词来这里"));
    });
    connect(&set_, &workset::WorkingSet::cleared, this, &Viewer::resetZoom);
    // The decoded signal feeds two receivers: this one draws the awaited shown photo, the one
    // below passes the key on to the workset view.
    connect(&prefetched_, &PrefetchedPictures::decoded, this, &Viewer::shownPhotoArrived);
    shownPicturesTaker_ = &worksetView_;
    worksetView_.setShownPictures(this);
    // The QPointer is null once the workset view is gone, so a decode finishing late never reaches
    // a destroyed view.
    connect(&prefetched_, &PrefetchedPictures::decoded, this, [this](const QString& key) {
        if (shownPicturesTaker_)
            shownPicturesTaker_->shownPictureDecoded(key);
    });

    // The notes box takes the keyboard only when clicked or tabbed into, never at the start, so
    // that the keys reach the picture instead of typing into the note.
    notes_.setFocusPolicy(Qt::StrongFocus);
    list_.watchListKeys(this);
    watchKeys(&area_.picture());
    watchKeys(&notes_);
}

// Unregisters so the workset view no longer asks a destroyed viewer for pictures; skipped when the
// view went first.
Viewer::~Viewer() {
    if (shownPicturesTaker_)
        shownPicturesTaker_->setShownPictures(nullptr);
}

FrmQuanPin* Viewer::fullScreenWindow() const {
    return frmQuanPin_.data();
}

void Viewer::showSelectedItem() {
    // Cleared before any early return, so a decode of the previous selection that finishes now is
    // not drawn over the new one; showing a photo sets it again.
    awaitedPhoto_.reset();
    workset::WorkingSet& set = set_;
    if (set.listClickSuppressed() || !services_.state.startupComplete())
        return;
    area_.hidePlayLine();
    if (set.isEmpty())
        return;
    const int row = list_.currentRow();
    if (row < 0 || row >= set.count())
        return;
    // The list's rows are 0-based and the working set's items 1-based: row 0 is item 1.
    const int n = row + 1;
    worksetView_.showThumbnailFirst(n);
    if (set.isAlbumMember(n))
        showAlbumItem(n);
    else
        showDiskItem(n);
    area_.picture().show();
}

void Viewer::showDiskItem(int n) {
    workset::WorkingSet& set = set_;
    const QString source = set.item(n).source;
    const QString name = set.itemName(n);
    const QString path = source + name;
    if (!QFileInfo::exists(path)) {
        prompts_.message(PromptIcon::Exclamation, missingFileMessage(path));
        return;
    }
    // Only a folder with a title changes the band; otherwise albumNameProposal_ keeps the name
    // proposed before.
    if (const std::optional<FolderTitle> title = folderTitle(source)) {
        services_.title.showTitle(title->title);
        albumNameProposal_ = title->albumName;
    }
    // Only items from n onward are eligible, the ones the user is moving toward.
    worksetView_.drawPendingThumbnails(10, [n](int item) { return item >= n; });

    switch (set.kind(n)) {
    case ItemKind::Music:
        services_.infoPanels.showMusicPanel(60);
        showLyricsPictureForMusic();
        break;
    case ItemKind::Lyrics:
        // While a song plays the lyrics picture shows that song's lyrics (the player's part).
        if (!services_.state.musicPlaying()) {
            QFile file(path);
            // A file that cannot be opened shows an empty lyrics page rather than a message.
            showLyricsText(file.open(QIODevice::ReadOnly) ? decodeLyricsText(file.readAll()) : QString());
        } else {
            Q_EMIT playingLyricsRequested();
        }
        break;
    case ItemKind::Photo:
        showDiskPhoto(n, path);
        break;
    case ItemKind::Other:
        lyrics_.hide();
        services_.infoPanels.showFilePanel(100);
        break;
    }
    // A disk item gets noteInvitation of its name as the placeholder; album items get none.
    setNotes(n, noteInvitation(name));
}

void Viewer::showAlbumItem(int n) {
    workset::WorkingSet& set = set_;
    const std::optional<workset::AlbumReference> reference = set.albumReference(n);
    // Without a reference nothing is shown and the notes box keeps the previous item's note.
    if (!reference)
        return;
    if (!QFileInfo::exists(reference->albumPath)) {
        prompts_.message(PromptIcon::Exclamation, missingAlbumMessage(reference->albumPath));
        return;
    }
    services_.title.showTitle(albumTitle(reference->albumPath));

    switch (set.kind(n)) {
    case ItemKind::Music:
        services_.infoPanels.showMusicPanel(60);
        showLyricsPictureForMusic();
        break;
    case ItemKind::Lyrics:
        // Read in memory: a lyrics member is shown without leaving a copy behind.
        if (!services_.state.musicPlaying()) {
            const album::AlbumKey* key = context_.keyring().key(reference->albumPath);
            const Result<QByteArray> bytes = album::readMember(reference->albumPath, reference->ordinal, key);
            showLyricsText(bytes ? decodeLyricsText(bytes.value()) : QString());
        } else {
            Q_EMIT playingLyricsRequested();
        }
        break;
    case ItemKind::Photo:
        lyrics_.hide();
        if (const std::optional<OpenedAlbum> album = openAlbumOrSay(reference->albumPath)) {
            // Measured before the zoom is prepared, so that the actual size is this photo's.
            const QByteArray member = readAlbumPhoto(n, *album);
            const double ratio = prepareZoom();
            drawAlbumPhoto(n, *album, member, ratio);
            drawPendingOfAlbum(set.item(n).source);
            captionPicSize();
            // Keeping the zoom or actual size shows the picture itself and hides the copy that
            // stays in view while a zoomed photo is redrawn.
            if (zoom_.keepZoom || zoom_.actualSize) {
                area_.picture().show();
                area_.transitionCopy().hide();
            }
            if (!slideshowRunning())
                showLayoutTip();
        }
        break;
    case ItemKind::Other:
        lyrics_.hide();
        services_.infoPanels.showFilePanel(100);
        break;
    }
    setNotes(n, QString());
}

std::optional<Viewer::OpenedAlbum> Viewer::openAlbumOrSay(const QString& albumPath) {
    // The key may be null; it is kept in OpenedAlbum so later member reads use the same one. A
    // failure is reported once here and callers just stop.
    const album::AlbumKey* key = context_.keyring().key(albumPath);
    Result<album::AlbumIndex> index = album::openAlbum(albumPath, key);
    if (!index) {
        prompts_.message(PromptIcon::Exclamation, unreadableAlbumMessage(index.error()));
        return std::nullopt;
    }
    return OpenedAlbum{albumPath, std::move(index).value(), key};
}

void Viewer::showAlbumMember(const QString& source, double ratio) {
    // Ordinal 0 is passed only to get the album path out of source.
    const std::optional<workset::AlbumReference> reference = workset::albumReferenceOf(source, 0);
    if (!reference)
        return;
    const std::optional<OpenedAlbum> album = openAlbumOrSay(reference->albumPath);
    if (!album)
        return;
    workset::WorkingSet& set = set_;
    // With no current row, selected is 0 and fails the check, so only pending thumbnails of the
    // album are drawn.
    const int selected = list_.currentRow() + 1;
    if (selected >= 1 && set.item(selected).source == source && set.kind(selected) == ItemKind::Photo)
        drawAlbumPhoto(selected, *album, readAlbumPhoto(selected, *album), ratio);
    drawPendingOfAlbum(source);
}

void Viewer::setNotes(int n, const QString& fallback) {
    const QString note = set_.record(n, Record::Note);
    // During the slideshow the placeholder is cleared so no invitation flashes between photos.
    if (slideshowRunning()) {
        notes_.setText(note);
        notes_.setPlaceholderText(QString());
        return;
    }
    // The invitation is a hint in the empty box, never text: stored, it would become the item's
    // note and travel into the album.
    // The focus stays where the user left it (the list, the strip): the viewer keys work at once,
    // and the box takes the keyboard when clicked into.
    notes_.setText(note);
    notes_.setPlaceholderText(note.isEmpty() ? fallback : QString());
}

void Viewer::showLyricsText(const QString& text) {
    // The lyrics page is laid exactly over the picture area; without the background file it gets a
    // null image.
    lyrics_.setGeometry(area_.geometry());
    const QString background = context_.folders().settings() + QStringLiteral("LYXC_background.jpg");
    lyrics_.showText(lyricsDisplayLines(text),
                     QFileInfo::exists(background) ? pictures::readJpegNamed(background) : QImage());
    // When folded the text is still set, so unfolding shows current lyrics without reading them
    // again.
    if (!lyricsFolded()) {
        lyrics_.show();
        lyrics_.raise();
    }
}

void Viewer::showLyricsPictureForMusic() {
    // Without a song playing there are no lyrics to follow, and a song without lyrics leaves
    // nothing on the page: the music panel stays in view.
    if (services_.state.musicPlaying() && !lyricsFolded() && lyrics_.hasContent())
        lyrics_.show();
    else
        lyrics_.hide();
}

bool Viewer::lyricsFolded() const {
    // The panel-lyrics switch keeps its caption in the settings file: "+" means folded away.
    return context_.settings().read(u"歌词窗口", u"Dis") == u"+";
}

void Viewer::showLayoutTip() {
    const QString layout = context_.settings().read(u"Default", u"上次窗口");
    // Layouts A and C share one tip, B has another; any other stored layout shows none.
    if (layout == u"A" || layout == u"C")
        services_.tips.showFloatTip(QStringLiteral("文件拖放:"),
                                    QStringLiteral("  拖拉任一个文件到小图上可快速替换哦"),
                                    QStringLiteral("SLT"));
    else if (layout == u"B")
        services_.tips.showFloatTip(QStringLiteral("文件拖放:"),
                                    QStringLiteral("  拖拉一或多个文件来这里即可快速添加"),
                                    QStringLiteral("LST"));
}

void Viewer::openItem(int row) {
    workset::WorkingSet& set = set_;
    const int n = row + 1;
    // Out-of-range rows, including negative ones, are ignored.
    if (n < 1 || n > set.count())
        return;
    // Songs are the player's; photos and lyrics are shown, not opened.
    if (set.kind(n) != ItemKind::Other)
        return;
    if (set.isAlbumMember(n))
        openAlbumMemberCopy(n);
    else
        openWithDesktop(set.item(n).source + set.item(n).rowText.mid(4));
}

void Viewer::openSelectedItem() {
    const int row = list_.currentRow();
    if (row < 0 || row >= set_.count())
        return;
    // The tick stays as the user set it: opening a file does not leave it out of the next album.
    openItem(row);
}

void Viewer::openAlbumMemberCopy(int n) {
    const std::optional<workset::AlbumReference> reference = set_.albumReference(n);
    if (!reference)
        return;
    const album::AlbumKey* key = context_.keyring().key(reference->albumPath);
    // The copy is plain: it goes into the run's private folder, never beside the settings.
    const Result<QString> folder = context_.privateCopies().folder();
    // A missing private folder and a failed extraction end in the same message; the folder's error
    // is carried through as the result.
    const Result<QString> extracted =
        folder ? album::extractMember(reference->albumPath, reference->ordinal, folder.value(), key)
               : Result<QString>(folder.error());
    if (!extracted) {
        prompts_.message(PromptIcon::Critical, kOpenFailedMessage);
        return;
    }
    shell::PrivateCopies::restrictToOwner(extracted.value());
    // The name carries the run stamp: when a copy of that name already exists the fresh extraction
    // is deleted and the existing copy opened, otherwise the extraction is renamed to it.
    const QString copy = runCopyName(extracted.value(), context_.runStamp());
    if (QFileInfo::exists(copy))
        QFile::remove(extracted.value());
    else
        QFile::rename(extracted.value(), copy);
    // Opened only if the copy exists after the rename; otherwise nothing is said.
    if (QFileInfo::exists(copy))
        openWithDesktop(copy);
}

void Viewer::openWithDesktop(const QString& path) {
    // A vanished file and a desktop that refuses to open it give the same message.
    if (!QFileInfo::exists(path) || !desktop_.openPath(path))
        prompts_.message(PromptIcon::Critical, kOpenFailedMessage);
}

} // namespace lyalbum::ui
