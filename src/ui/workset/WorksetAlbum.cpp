// An album's members join the working set: one item per member, its note as the item's note,
// the first nine thumbnails of the list drawn, later photos pending. The bytes stay in the album.
#include "WorksetView.h"

#include "ThumbnailPainter.h"

#include "ListPanel.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/imaging/JpegFrame.h"
#include "core/imaging/PictureDecode.h"
#include "core/shell/AppContext.h"
#include "core/tasks/PacedBatches.h"
#include "core/workset/AddablePaths.h"
#include "core/workset/AlbumShelf.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/PlainText.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/shell/FrmJD.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>

#include <algorithm>

namespace lyalbum::ui {

using workset::ItemKind;
using workset::Record;
using workset::WorkingSet;

namespace {

// A photo's size is in its first bytes: a JPEG's after its EXIF block and colour profiles, whose
// lengths the first read tells; other formats' mostly within the first few kilobytes, a HEIF
// file's index within the first 256.
constexpr qint64 kFirstHeadBytes = 8 * 1024;
constexpr qint64 kOtherHeadBytes = 256 * 1024;
constexpr qint64 kMostHeadBytes = 1024 * 1024;

// The caption under an album member's thumbnail: its first six characters and "…" when longer.
QString shortCaption(const QString& name) {
    return name.size() > 6 ? name.left(6) + u"..." : name;
}

// The size of a photo member from as few of its first bytes as hold it, or from all of them when
// those are not enough; nothing when it is no picture.
std::optional<QSize> memberPictureSize(workset::AlbumShelf& albums, const QString& albumPath, int ordinal) {
    qint64 wanted = kFirstHeadBytes;
    while (wanted <= kMostHeadBytes) {
        const auto head = albums.readHead(albumPath, ordinal, wanted);
        if (!head)
            break;
        if (const auto size = imaging::readPictureSize(head.value()))
            return size.value();
        if (head->size() < wanted)
            return std::nullopt; // that was the whole member
        // A little past where the JPEG's header ends, as far as the bytes read tell.
        const std::optional<qint64> needed = imaging::jpegHeaderBytes(head.value());
        if (needed && *needed > head->size())
            wanted = *needed + kFirstHeadBytes;
        else if (!needed && wanted < kOtherHeadBytes)
            wanted = kOtherHeadBytes;
        else
            break;
    }
    if (const auto bytes = albums.read(albumPath, ordinal)) {
        if (const auto size = imaging::readPictureSize(bytes.value()))
            return size.value();
    }
    return std::nullopt;
}

} // namespace

void WorksetView::loadAlbum(const QString& albumPath, const album::AlbumKey* key,
                            std::function<void(int added)> opened) {
    WorkingSet& set = set_;
    if (opening_.busy())
        return;
    if (workset::hasLineBreak(albumPath)) {
        // Its members' sources would be cut apart in the settings file.
        prompts_.message(PromptIcon::Exclamation, workset::lineBreakMessage({albumPath}));
        if (opened)
            opened(0);
        return;
    }
    auto index = album::openAlbum(albumPath, key);
    if (!index) {
        const Error& error = index.error();
        if (error.kind == ErrorKind::Damaged)
            prompts_.message(PromptIcon::Exclamation, album::damagedMessage(), QStringLiteral("错误"));
        else if (error.kind == ErrorKind::NotRecognised)
            prompts_.message(PromptIcon::Exclamation, album::notRecognisedMessage());
        else
            prompts_.message(PromptIcon::Exclamation, error.message);
        if (opened)
            opened(0);
        return;
    }
    const QString fileName = QFileInfo(albumPath).fileName();
    title_.showTitle(kProgramTitle + u" - " + fileName);

    // The members are read off the window's thread (a password album's decrypted there too) while
    // the window keeps painting; their rows go in in order. The toolbar, moves, list clicks and
    // drops wait until the last one.
    struct Opening {
        Opening(BusyState& state, WorkingSet& items) : guard(state), quiet(items), batch(items.settings()) {}
        const BusyGuard guard;
        const workset::ListClickSuppression quiet;
        const shell::SettingsFile::Batch batch;
    };
    auto state = std::make_shared<std::optional<Opening>>();
    state->emplace(busy_, set);
    loading_ = true;

    auto* progress = new FrmJD(list_.window());
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setCaption(QStringLiteral("正在准备装入照片(音乐)..."));
    progress->setJobName(fileName);
    progress->showCentred();
    const QPointer<FrmJD> shownProgress(progress);
    connect(&opening_, &tasks::BackgroundTask::progressed, progress, &FrmJD::step);

    const int base = set.count();
    auto members = std::make_shared<const album::MemberTable>(std::move(index).value().members);
    // The worker reads with its own copy of the key: the keyring may be cleared meanwhile.
    auto ownKey = key ? std::make_shared<const album::AlbumKey>(key->clone()) : nullptr;
    opening_.run<bool>(
        [this, albumPath, base, members, ownKey, room = roomLeft()](tasks::TaskControl& control) {
            album::Keyring keyring;
            if (ownKey)
                keyring.remember(albumPath, ownKey->clone(), album::SecureBytes());
            workset::AlbumShelf albums(keyring);
            const int count = int(std::min<qsizetype>(members->size(), room));
            tasks::PacedBatches<MemberRead> rows(control, [this, albumPath, base](const MemberRead& row) {
                appendAlbumMember(albumPath, base, row);
                if (row.ordinal == 1)
                    showWhileOpening(base + 1);
            });
            for (int b = 1; b <= count; ++b) {
                if (control.stopRequested())
                    return false;
                MemberRead row{b, (*members)[b - 1], std::nullopt, std::nullopt};
                control.progress(QStringLiteral("正打开照片(音乐) ") + row.member.name + u"..." +
                                     QString::number(double(b) / count * 100, 'f', 1) + u'%',
                                 double(b) / count);
                if (workset::kindOf(row.member.name) == ItemKind::Photo) {
                    // One of the first nine items gets its thumbnail decoded from the whole member.
                    if (base + b < 10) {
                        if (auto bytes = albums.read(albumPath, b))
                            row.bytes = std::move(bytes).value();
                    } else {
                        row.size = memberPictureSize(albums, albumPath, b);
                    }
                }
                rows.add(std::move(row));
            }
            rows.send();
            return true;
        },
        [this, state, base, shownProgress, cut = members->size() > qsizetype(roomLeft()),
         opened = std::move(opened)](bool whole) {
            loading_ = false;
            if (shownProgress)
                shownProgress->close();
            state->reset();
            // Stopped by the end of the program: nothing is shown or started.
            if (!whole)
                return;
            const int added = set_.count() - base;
            // Shown when its row came in, unless it did not show then.
            if (added > 0 && list_.currentRow() != base)
                showItem(base + 1);
            if (cut)
                prompts_.message(PromptIcon::Information, workset::itemLimitMessage(set_.capacity(), added));
            if (opened)
                opened(added);
            followDrops();
        });
}

void WorksetView::showWhileOpening(int n) {
    // The first member at once, while the rest come in; clicks on the list still wait for the end.
    set_.setListClickSuppressed(false);
    showItem(n);
    set_.setListClickSuppressed(true);
}

void WorksetView::appendAlbumMember(const QString& albumPath, int base, const MemberRead& read) {
    WorkingSet& set = set_;
    const album::Member& member = read.member;
    const int b = read.ordinal;
    const int origin = set.count();
    set.append({member.name, true, workset::albumSource(base, albumPath), origin});
    // Nothing moves items while an album opens, but its number is the one that holds it.
    const int k = set.itemWithOrigin(origin);
    Canvas* box = thumbnail(k);
    set.setRecord(k, Record::Note, member.note);
    const ItemKind kind = workset::kindOf(member.name);
    const qsizetype close = member.name.indexOf(u')');
    const QString boxName = close < 0 ? member.name : member.name.mid(close + 1);
    setPlainToolTip(*box, boxName);
    const QString shown = shortCaption(boxName);
    if (kind == ItemKind::Photo) {
        if (k < 10 && set.record(k, Record::Thumbnail) != u"Y") {
            if (read.bytes) {
                if (const QSize size =
                        startMemberThumbnail(k, *read.bytes, workset::albumMemberKey(albumPath, b), shown);
                    !size.isEmpty())
                    set.setLastPictureSize(size);
            }
        } else if (read.size) {
            set.setLastPictureSize(*read.size);
        } else if (read.bytes) {
            if (const auto size = imaging::readPictureSize(*read.bytes))
                set.setLastPictureSize(size.value());
        }
        if (k < 10)
            set.setRecord(k, Record::Thumbnail, QStringLiteral("Y"));
    } else {
        set.setRecord(k, Record::Thumbnail, QStringLiteral("Y"));
    }
    set.setRowText(k, workset::rowTextFor(member.name, set.lastPictureSize()));
    const auto draw = [kind, shown, name = member.name](Canvas& target) {
        if (kind != ItemKind::Photo)
            paintKindIcon(target, kind, name);
        printCentred(target, shown, target.height() - 20);
    };
    // Past the first nine no picture is coming: the box is drawn when first seen.
    if (k >= 10)
        box->drawLater(draw);
    else
        draw(*box);
    if (kind == ItemKind::Music && k < 10)
        startSongCover(k, shown);
}

} // namespace lyalbum::ui
