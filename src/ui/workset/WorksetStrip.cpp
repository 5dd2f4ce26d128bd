// The thumbnail strip: drawing pending thumbnails, paging, and a file dropped on a thumbnail taking its
// item's place.
#include "WorksetView.h"

#include "ThumbnailPainter.h"
#include "ThumbnailStrip.h"

#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/names/SongNames.h"
#include "core/player/SongTags.h"
#include "core/shell/AppContext.h"
#include "core/workset/AddablePaths.h"
#include "core/workset/AlbumShelf.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"

#include <QFile>

namespace lyalbum::ui {

using workset::ItemKind;
using workset::Record;
using workset::WorkingSet;

namespace {

// The record value that marks a thumbnail as drawn. Any other value, such as the "N" that
// replaceByDrop writes, leaves the item pending.
const QString kDrawn = QStringLiteral("Y");

} // namespace

Canvas* WorksetView::thumbnail(int n) const {
    return strip_.thumbnail(n);
}

void WorksetView::showThumbnailFirst(int n) {
    strip_.showFirst(n);
}

int WorksetView::raisedThumbnail() const {
    return strip_.raisedThumbnail();
}

// An empty set only gets the message. Otherwise the strip slides first, and then up to ten pending
// thumbnails are drawn, starting from the first item whose record is not kDrawn.
void WorksetView::pageThumbnails(int direction) {
    WorkingSet& set = set_;
    if (set.isEmpty()) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("还没有选择欲添加的照片(音乐)"));
        return;
    }
    strip_.slide(direction);
    const shell::SettingsFile::Batch batch(set.settings());
    int first = 0;
    // The loop stops at the first pending item. With items 1 and 2 drawn and item 3 pending, first
    // becomes 3. When every item is drawn, first stays 0 and nothing is drawn.
    for (int i = 1; i <= set.count() && first == 0; ++i) {
        if (set.record(i, Record::Thumbnail) != kDrawn)
            first = i;
    }
    if (first == 0)
        return;
    if (set.isAlbumMember(first)) {
        // Pending thumbnails of that album, as showing one of its members draws them.
        const QString source = set.item(first).source;
        // The ten are taken only from items with the same source as that member, wherever those
        // items sit in the set.
        drawPendingThumbnails(10, [&set, &source](int m) { return set.item(m).source == source; });
        return;
    }
    // Items before first are all drawn already, so only items from first onward can be taken.
    drawPendingThumbnails(10, [first](int m) { return m >= first; });
}

// Items are walked in order, skipping those that which rejects and those already marked kDrawn.
// Every item taken counts toward maxCount, even when drawThumbnailWith returns false because its
// file or album is missing. One AlbumShelf, built from the keyring, serves every draw in the call.
int WorksetView::drawPendingThumbnails(int maxCount, const std::function<bool(int item)>& which) {
    WorkingSet& set = set_;
    const shell::SettingsFile::Batch batch(set.settings());
    workset::AlbumShelf albums(context_.keyring());
    int drawn = 0;
    for (int m = 1; m <= set.count() && drawn < maxCount; ++m) {
        // An empty which accepts every item.
        if ((which && !which(m)) || set.record(m, Record::Thumbnail) == kDrawn)
            continue;
        drawThumbnailWith(m, albums);
        ++drawn;
    }
    return drawn;
}

// Draws whether or not the item is pending, with its own settings batch and shelf.
void WorksetView::drawThumbnail(int n) {
    const shell::SettingsFile::Batch batch(set_.settings());
    workset::AlbumShelf albums(context_.keyring());
    drawThumbnailWith(n, albums);
}

// Returns false, leaving the box and the record untouched and the item pending, when the box does
// not exist or the file or album is gone. Otherwise it clears the box, forgets any picture awaited
// for n, starts the drawing for the item's kind, marks the item kDrawn and prints its name 20
// pixels above the bottom.
bool WorksetView::drawThumbnailWith(int n, workset::AlbumShelf& albums) {
    WorkingSet& set = set_;
    Canvas* box = thumbnail(n);
    if (!box)
        return false;
    const ItemKind kind = set.kind(n);
    if (const auto member = set.albumReference(n)) {
        if (!QFile::exists(member->albumPath))
            return false;
        box->clear();
        // With the entry reset, a picture still coming from an earlier request for n finds no
        // ticket and is dropped.
        awaited_[n] = {};
        if (kind == ItemKind::Photo) {
            // The album photo's bytes are read here and handed to the worker. The last picture
            // size changes only when the header gives a non-empty size.
            if (const auto bytes = albums.read(member->albumPath, member->ordinal)) {
                if (const QSize size = startMemberThumbnail(
                        n, bytes.value(), workset::albumMemberKey(member->albumPath, member->ordinal),
                        set.itemName(n));
                    !size.isEmpty())
                    set.setLastPictureSize(size);
            }
        } else {
            // A non-photo item shows its kind's icon at once. A music item also asks for its
            // cover, which replaces the icon if one arrives.
            paintKindIcon(*box, kind, set.itemName(n));
            if (kind == ItemKind::Music)
                startSongCover(n, set.itemName(n));
        }
    } else {
        const QString path = set.filePath(n);
        if (!QFile::exists(path))
            return false;
        box->clear();
        awaited_[n] = {};
        if (kind == ItemKind::Photo) {
            // Unlike an album photo, the size is stored here even when it is 0 × 0.
            set.setLastPictureSize(startFileThumbnail(n, path, set.itemName(n)));
        } else {
            paintKindIcon(*box, kind, set.itemName(n));
            if (kind == ItemKind::Music)
                startSongCover(n, set.itemName(n));
        }
    }
    set.setRecord(n, Record::Thumbnail, kDrawn);
    printCentred(*box, set.itemName(n), box->height() - 20);
    return true;
}

// An album member is identified by album path and ordinal, a file item by its path.
// thumbnailArrived and shownPictureDecoded compare against this value to tell whether a slot still
// holds the item that was asked for.
QString WorksetView::thumbnailIdentity(int n) const {
    if (const auto member = set_.albumReference(n))
        return workset::albumMemberKey(member->albumPath, member->ordinal);
    return set_.filePath(n);
}

QSize WorksetView::startFileThumbnail(int n, const QString& path, const QString& caption) {
    Canvas* box = thumbnail(n);
    // The first job looks only for a picture that costs no decode. When it yields none, ifNothing
    // falls through to decodeFileThumbnail at whatever slot the item holds by then.
    const QSize size = box ? drawFilePicture(path, *box, DrawerMode::Measure) : QSize(0, 0);
    if (box && !size.isEmpty()) {
        // The cache and the file's preview first: they cost no decode.
        awaitThumbnail(
            n,
            [path, boxSize = box->size(), ratio = box->devicePixelRatioF()] {
                return carriedFileThumbnail(path, boxSize, ratio);
            },
            ThumbnailFit::File, path, caption,
            [this, path, caption](int at) { decodeFileThumbnail(at, path, caption); });
    }
    return size;
}

// Three sources are tried in order: the picture area's finished decode of path, the decode it is
// running now (by waiting for it), and otherwise a decode of the file in a job.
void WorksetView::decodeFileThumbnail(int n, const QString& path, const QString& caption) {
    Canvas* box = thumbnail(n);
    if (!box || std::size_t(n) >= awaited_.size())
        return;
    const QSize boxSize = box->size();
    const qreal ratio = box->devicePixelRatioF();
    if (shownPictures_) {
        if (auto shown = shownPictures_->shownPicture(path)) {
            awaitThumbnail(
                n,
                [path, shown = std::move(*shown), boxSize, ratio] {
                    return std::optional(fileThumbnailFrom(path, shown, boxSize, ratio));
                },
                ThumbnailFit::File, path, caption);
            return;
        }
        if (shownPictures_->decodingForShow(path)) {
            // No job is started. The entry holds a fresh ticket and waitsForShown, and
            // shownPictureDecoded later calls this method again for n.
            awaited_[n] = {++lastTicket_, path, caption, {}, true};
            return;
        }
    }
    // No ifNothing is passed, so a failed decode leaves the placeholder with its name.
    awaitThumbnail(
        n, [path, boxSize, ratio] { return fileThumbnail(path, boxSize, ratio); }, ThumbnailFit::File, path,
        caption);
}

// Each round settles the strip's jobs. If entries still wait for shown pictures, the picture area
// is settled, and through shownPictureDecoded it starts new jobs. The rounds end when nothing
// waits or when the waiting tickets did not change.
void WorksetView::settleThumbnails() {
    const auto waitingForShown = [this] {
        std::vector<quint64> tickets;
        for (const AwaitedThumbnail& awaited : awaited_) {
            if (awaited.waitsForShown)
                tickets.push_back(awaited.ticket);
        }
        return tickets;
    };
    for (;;) {
        jobs_.settle();
        const std::vector<quint64> waiting = waitingForShown();
        if (waiting.empty() || !shownPictures_)
            return;
        // Their decodes delivered, they go on as jobs of the strip; when nothing moved, nothing will.
        shownPictures_->settleShownPictures();
        if (waitingForShown() == waiting)
            return;
    }
}

void WorksetView::shownPictureDecoded(const QString& path) {
    // Element 0 is unused, so the loop starts at 1. The caption is copied because
    // decodeFileThumbnail overwrites awaited_[n], which would otherwise destroy the string it was
    // handed by reference.
    for (std::size_t n = 1; n < awaited_.size(); ++n) {
        const AwaitedThumbnail& awaited = awaited_[n];
        if (awaited.waitsForShown && awaited.identity == path && thumbnailIdentity(int(n)) == path)
            decodeFileThumbnail(int(n), path, QString(awaited.caption));
    }
}

// Only the header size is read on this thread. For bytes that are not a readable picture, the
// result is 0 × 0, the box stays cleared and no job starts.
QSize WorksetView::startMemberThumbnail(int n, const QByteArray& bytes, const QString& identity,
                                        const QString& caption) {
    Canvas* box = thumbnail(n);
    if (!box)
        return {0, 0};
    box->clear();
    const auto size = imaging::readPictureSize(bytes);
    if (!size)
        return {0, 0};
    // Decrypted bytes stay in memory: the worker decodes them where they are.
    awaitThumbnail(
        n,
        [bytes, boxSize = box->size(), ratio = box->devicePixelRatioF()] {
            return fittedThumbnail(bytes, boxSize, ratio);
        },
        ThumbnailFit::Fitted, identity, caption);
    return size.value();
}

void WorksetView::startSongCover(int n, const QString& caption) {
    Canvas* box = thumbnail(n);
    if (!box)
        return;
    const QSize boxSize = box->size();
    const qreal ratio = box->devicePixelRatioF();
    // Covers are fitted from memory like album photos: none goes into the desktop's cache.
    if (const auto member = set_.albumReference(n)) {
        std::shared_ptr<const album::AlbumKey> key;
        if (const album::AlbumKey* shown = context_.keyring().key(member->albumPath))
            key = std::make_shared<const album::AlbumKey>(shown->clone());
        awaitThumbnail(
            n,
            [albumPath = member->albumPath, ordinal = member->ordinal, key, name = set_.itemName(n), boxSize,
             ratio]() -> std::optional<imaging::DecodedPicture> {
                const Result<QByteArray> bytes = album::readMember(albumPath, ordinal, key.get());
                // When the member cannot be read, or the song has no cover, the job gives nothing
                // and the kind icon stays.
                if (!bytes)
                    return std::nullopt;
                const QByteArray cover = player::readSongBytes(bytes.value(), name, player::WithCover).cover;
                return cover.isEmpty() ? std::nullopt : fittedThumbnail(cover, boxSize, ratio);
            },
            ThumbnailFit::Fitted, workset::albumMemberKey(member->albumPath, member->ordinal), caption);
        return;
    }
    const QString path = set_.filePath(n);
    awaitThumbnail(
        n,
        [path, boxSize, ratio]() -> std::optional<imaging::DecodedPicture> {
            const QByteArray cover = player::readSong(path, player::WithCover).cover;
            return cover.isEmpty() ? std::nullopt : fittedThumbnail(cover, boxSize, ratio);
        },
        ThumbnailFit::Fitted, path, caption);
}

// Numbers outside 1 to awaited_.size() − 1 are ignored. Each call takes a fresh ticket and
// overwrites entry n, so an older job for the same slot becomes stale. Results are matched by
// ticket, not by slot, so an entry moved by itemMoved still receives its picture.
void WorksetView::awaitThumbnail(int n, ThumbnailWork work, ThumbnailFit fit, const QString& identity,
                                 const QString& caption, std::function<void(int n)> ifNothing) {
    if (n < 1 || std::size_t(n) >= awaited_.size())
        return;
    const quint64 ticket = ++lastTicket_;
    awaited_[n] = {ticket, identity, caption, std::move(ifNothing), false};
    jobs_.run<std::optional<imaging::DecodedPicture>>(
        tasks::PictureJobs::Priority::Visible, std::move(work),
        [this, ticket, fit](const std::optional<imaging::DecodedPicture>& picture) {
            // An empty result is delivered as a default DecodedPicture, whose null image
            // thumbnailArrived treats as no picture.
            if (picture)
                thumbnailArrived(ticket, fit, *picture);
            else
                thumbnailArrived(ticket, fit, {});
        });
}

void WorksetView::thumbnailArrived(quint64 ticket, ThumbnailFit fit, const imaging::DecodedPicture& picture) {
    // The search is by ticket because the entry may have moved. Its position gives the slot it
    // holds now.
    const auto found =
        std::find_if(awaited_.begin(), awaited_.end(),
                     [ticket](const AwaitedThumbnail& awaited) { return awaited.ticket == ticket; });
    if (found == awaited_.end())
        return; // removed, cleared or asked for again since
    const int n = int(found - awaited_.begin());
    // The entry is cleared before drawing or running ifNothing, so ifNothing can store a new entry
    // for n (decodeFileThumbnail does) without having it wiped.
    const AwaitedThumbnail awaited = std::exchange(*found, {});
    Canvas* box = thumbnail(n);
    // A picture is dropped when its slot now holds another file or member, for example after
    // replaceByDrop.
    if (!box || thumbnailIdentity(n) != awaited.identity)
        return;
    if (picture.image.isNull()) {
        if (awaited.ifNothing)
            awaited.ifNothing(n);
        return; // not decodable: the placeholder says its name
    }
    box->clear();
    // File pictures and fitted pictures get different target rectangles, each worked out from the
    // picture's full size and the box size.
    box->drawImage(picture.image, fit == ThumbnailFit::File
                                      ? fileThumbnailTarget(picture.fullSize, box->size())
                                      : fittedThumbnailTarget(picture.fullSize, box->size()));
    printCaption(*box, awaited.caption, box->height() - 20);
}

void WorksetView::replaceByDrop(int k, const QString& path) {
    WorkingSet& set = set_;
    if (k < 1 || k > set.count())
        return;
    // For "/a/b/x.jpg", slash is the index of the last "/", giving folder "/a/b/" and name "x.jpg"
    // below. A path without "/" is ignored.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return;
    if (workset::hasLineBreak(path)) {
        prompts_.message(PromptIcon::Exclamation, workset::lineBreakMessage({path}));
        return;
    }
    // The song is stopped first only when the set has more than one item, music is playing, and
    // item k is the current song row.
    const bool replacingSong = set.count() > 1 && state_.musicPlaying() &&
                               names::isSongName(set.item(k).rowText) && k == set.currentSongRow();
    if (replacingSong)
        Q_EMIT stopSongRequested();

    selectItemQuietly(k);
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const ItemKind kind = workset::kindOf(name);
    if (kind == ItemKind::Photo) {
        // A photo is measured before the row text is built, because rowTextFor reads
        // set.lastPictureSize().
        const auto measured = drawFilePicture(path, *thumbnail(k), DrawerMode::Measure);
        set.setLastPictureSize(measured);
    }
    {
        const shell::SettingsFile::Batch batch(set.settings());
        workset::Item item = set.item(k);
        item.source = folder;
        item.rowText = workset::rowTextFor(name, set.lastPictureSize());
        set.replace(k, std::move(item));
        set.setRecord(k, Record::Folder, folder);
        // "N" makes the item pending again, so the display, or the check below, draws it anew.
        set.setRecord(k, Record::Thumbnail, QStringLiteral("N"));
    }

    if (kind == ItemKind::Music) {
        // The list's double-click: the new song plays and the tick turns over.
        const bool ticked = set.item(k).ticked;
        Q_EMIT openItemRequested(k - 1);
        // The tick is flipped relative to its value read before the open request.
        set.setTicked(k, !ticked);
    } else {
        Q_EMIT showSelectedRequested();
        if (replacingSong) {
            // Playing goes on with the next song after it, else the first one before it.
            int next = 0;
            // The search looks after k first and then wraps from item 1. With songs at 2 and 5 and
            // k = 3, next is 5. With only a song at 2, next is 2. With none, nothing restarts.
            for (int m = k + 1; m <= set.count() && next == 0; ++m) {
                if (names::isSongName(set.item(m).rowText))
                    next = m;
            }
            for (int m = 1; m < k && next == 0; ++m) {
                if (names::isSongName(set.item(m).rowText))
                    next = m;
            }
            if (next > 0)
                Q_EMIT startSongRequested(next - 1);
        }
    }
    // The display draws the new thumbnail; when it could not (before start-up ends), draw it here.
    if (set.record(k, Record::Thumbnail) != kDrawn)
        drawThumbnail(k);
    // The final tick is set under list-click suppression, so setting it runs no click handling.
    const workset::ListClickSuppression quiet(set);
    set.setTicked(k, true);
}

} // namespace lyalbum::ui
