// An album's members join the working set: one item per member, its note as the item's note,
// the first nine thumbnails of the list drawn, later photos pending. The bytes stay in the album.
#include "WorksetView.h"

#include "ThumbnailPainter.h"

#include "ListPanel.h"
#include "core/album/AlbumReader.h"
#include "core/imaging/PictureDecode.h"
#include "core/shell/AppContext.h"
#include "core/workset/AlbumShelf.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"
#include "ui/shell/FrmJD.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>

namespace lyalbum::ui {

using workset::ItemKind;
using workset::Record;
using workset::WorkingSet;

namespace {

// Enough of a JPEG or BMP to find its size: the headers, EXIF and colour profiles included.
constexpr qint64 kPictureHeadBytes = 256 * 1024;
// The progress window repaints at most this often, so a large album is not slowed by painting.
constexpr qint64 kRepaintEveryMs = 16;

// The caption under an album member's thumbnail: its first six characters and "…" when longer.
QString shortCaption(const QString& name) {
    return name.size() > 6 ? name.left(6) + u"..." : name;
}

// The size of a photo member from the start of its bytes, or from all of them when the start
// is not enough; nothing when it is no picture.
std::optional<QSize> memberPictureSize(workset::AlbumShelf& albums, const QString& albumPath, int ordinal) {
    if (const auto head = albums.readHead(albumPath, ordinal, kPictureHeadBytes)) {
        if (const auto size = imaging::readPictureSize(head.value()))
            return size.value();
        if (head->size() < kPictureHeadBytes)
            return std::nullopt; // that was the whole member
    }
    if (const auto bytes = albums.read(albumPath, ordinal)) {
        if (const auto size = imaging::readPictureSize(bytes.value()))
            return size.value();
    }
    return std::nullopt;
}

} // namespace

void WorksetView::loadAlbum(const QString& albumPath, const album::AlbumKey* key) {
    WorkingSet& set = set_;
    const auto opened = album::openAlbum(albumPath, key);
    if (!opened) {
        const Error& error = opened.error();
        if (error.kind == ErrorKind::Damaged)
            prompts_.message(PromptIcon::Exclamation, album::damagedMessage(), QStringLiteral("错误"));
        else if (error.kind == ErrorKind::NotRecognised)
            prompts_.message(PromptIcon::Exclamation, album::notRecognisedMessage());
        else
            prompts_.message(PromptIcon::Exclamation, error.message);
        return;
    }
    const album::AlbumIndex& index = opened.value();
    const QString fileName = QFileInfo(albumPath).fileName();
    title_.showTitle(kProgramTitle + u" - " + fileName);

    const int base = set.count();
    FrmJD progress(list_.window());
    progress.setCaption(QStringLiteral("正在准备装入照片(音乐)..."));
    progress.setJobName(fileName);
    progress.showCentred();
    QElapsedTimer sincePaint;
    sincePaint.start();

    loading_ = true;
    workset::AlbumShelf albums(context_.keyring());
    const shell::SettingsFile::Batch batch(set.settings());
    const int members = int(index.members.size());
    for (int b = 1; b <= members; ++b) {
        const album::Member& member = index.members[b - 1];
        const QString caption = QStringLiteral("正打开照片(音乐) ") + member.name + u"..." +
                                QString::number(double(b) / members * 100, 'f', 1) + u'%';
        // The event loop runs between members, but painting the progress of every one of a
        // thousand members would cost more than reading them.
        if (sincePaint.elapsed() >= kRepaintEveryMs || b == members) {
            progress.step(caption, double(b) / members);
            sincePaint.restart();
        } else {
            progress.setCaption(caption);
            progress.setFraction(double(b) / members);
        }

        const workset::ListClickSuppression quiet(set);
        const int origin = set.count();
        set.append({member.name, true, workset::albumSource(base, albumPath), origin});
        // Moves while the event loop ran cannot have moved it, but its number is the one that holds it.
        const int k = set.itemWithOrigin(origin);
        Canvas* box = thumbnail(k);
        set.setRecord(k, Record::Note, member.note);
        const ItemKind kind = workset::kindOf(member.name);
        const qsizetype close = member.name.indexOf(u')');
        box->setToolTip(close < 0 ? member.name : member.name.mid(close + 1));
        const QString shown = shortCaption(box->toolTip());
        if (kind == ItemKind::Photo) {
            if (k < 10 && set.record(k, Record::Thumbnail) != u"Y") {
                if (const auto bytes = albums.read(albumPath, b)) {
                    if (const QSize size = startMemberThumbnail(k, bytes.value(),
                                                                workset::albumMemberKey(albumPath, b), shown);
                        !size.isEmpty())
                        set.setLastPictureSize(size);
                }
            } else if (const auto size = memberPictureSize(albums, albumPath, b)) {
                set.setLastPictureSize(*size);
            }
            if (k < 10)
                set.setRecord(k, Record::Thumbnail, QStringLiteral("Y"));
        } else {
            set.setRecord(k, Record::Thumbnail, QStringLiteral("Y"));
            paintKindIcon(*box, kind);
        }
        set.setRowText(k, workset::rowTextFor(member.name, set.lastPictureSize()));
        printCentred(*box, shown, box->height() - 20);
    }
    loading_ = false;
    progress.hide();
    if (members > 0)
        showItem(base + 1);
}

} // namespace lyalbum::ui
