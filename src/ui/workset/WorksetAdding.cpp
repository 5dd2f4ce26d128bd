// Files join the working set: through the add-files dialog, one path at a time (drops and the
// command line), and line by line from a playlist.
#include "WorksetView.h"

#include "ThumbnailPainter.h"
#include "ThumbnailStrip.h"

#include "core/imaging/PictureDecode.h"
#include "core/names/PhotoNames.h"
#include "core/names/SongNames.h"
#include "core/shell/AppContext.h"
#include "core/tasks/PacedBatches.h"
#include "core/workset/AddablePaths.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

namespace lyalbum::ui {

using workset::ItemKind;
using workset::Record;
using workset::WorkingSet;

namespace {

const QString kLastFolderKey = QStringLiteral("上次目录");
const QString kPendingText = QStringLiteral("点此刷新小图");
// A few files are added at once; more are measured off the window's thread and their rows go in
// a batch at a time, each batch a short turn of the window's thread.
constexpr qsizetype kFilesAddedAtOnce = 50;

// The folder of path with its closing "/" and the name after it; nothing without a folder part.
std::optional<std::pair<QString, QString>> splitPath(const QString& path) {
    if (!path.contains(u'/'))
        return std::nullopt;
    const QFileInfo file(path);
    QString folder = file.path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QString name = file.fileName();
    if (const qsizetype nul = name.indexOf(QChar(0)); nul >= 0)
        name.truncate(nul);
    return std::pair{folder, name};
}

} // namespace

QString WorksetView::addThroughDialog(const QString& filter, const QString& startFolder,
                                      std::function<void()> added) {
    FileDialogRequest request;
    request.title = QStringLiteral("请选一或者多个照片(音乐)...");
    request.startFolder = startFolder;
    if (request.startFolder.isEmpty())
        request.startFolder = context_.settings().read(u"Default", kLastFolderKey);
    if (request.startFolder.isEmpty())
        request.startFolder = context_.folders().documents();
    if (filter.isEmpty()) {
        // Every kind can be chosen (the file safe takes any file); the supported ones come first.
        const QString supported = names::songPatterns() + QStringLiteral(";*.lrc;") + names::photoPatterns();
        request.filters = {{QStringLiteral("所有文件(*.*)"), QStringLiteral("*")},
                           {u"支持的音画文件(" + supported + u')', supported}};
        request.selectedFilter = 1;
    } else {
        request.filters = {{QString(), filter}};
    }
    request.multiple = true;
    const QStringList chosen = prompts_.openFiles(request);
    if (chosen.isEmpty())
        return {};
    return addChosenFiles(chosen, std::move(added));
}

QString WorksetView::addChosenFiles(const QStringList& chosen, std::function<void()> added) {
    if (chosen.isEmpty() || adding_.busy() || opening_.busy())
        return {};
    WorkingSet& set = set_;
    QStringList paths = admitPaths(chosen);
    const bool full = paths.size() > roomLeft();
    if (full)
        paths.resize(roomLeft());
    if (paths.isEmpty()) {
        if (full)
            prompts_.message(PromptIcon::Information, workset::itemLimitMessage(set_.capacity(), 0));
        return {};
    }
    if (full) {
        // Told once the last row is in.
        added = [this, before = set.count(), added = std::move(added)] {
            if (added)
                added();
            prompts_.message(PromptIcon::Information,
                             workset::itemLimitMessage(set_.capacity(), set_.count() - before));
        };
    }
    if (paths.size() == 1) {
        set.setListClickSuppressed(false);
        const int before = set.count();
        addPath(paths.front());
        if (set.count() > before)
            showItem(before + 1);
        if (added)
            added();
        return {};
    }

    const int before = set.count();
    const QString folder = QFileInfo(paths.front()).absolutePath();
    if (paths.size() <= kFilesAddedAtOnce) {
        {
            const BusyGuard busy(busy_);
            const workset::ListClickSuppression quiet(set);
            const shell::SettingsFile::Batch batch(set.settings());
            set.settings().write(u"Default", kLastFolderKey, folder);
            for (const QString& path : paths) {
                if (const auto parts = splitPath(path); parts && !parts->second.isEmpty())
                    addDialogFile(parts->first, parts->second);
            }
        }
        finishAdding(before, added);
        return folder;
    }

    // Thousands of files take a while: their headers are read on a worker while the window keeps
    // painting, its timers (the song playing, the lyrics) keep running and thumbnails arriving get
    // drawn. The rows go in in order; the toolbar, list clicks and drops wait until the last one.
    struct Adding {
        Adding(BusyState& state, WorkingSet& items) : guard(state), quiet(items), batch(items.settings()) {}
        const BusyGuard guard;
        const workset::ListClickSuppression quiet;
        const shell::SettingsFile::Batch batch;
    };
    auto state = std::make_shared<std::optional<Adding>>();
    state->emplace(busy_, set);
    set.settings().write(u"Default", kLastFolderKey, folder);
    struct Measured {
        QString folder;
        QString name;
        std::optional<QSize> size; // photos only
    };
    adding_.run(
        [this, paths](tasks::TaskControl& control) {
            tasks::PacedBatches<Measured> rows(
                control, [this](const Measured& row) { addDialogFile(row.folder, row.name, row.size); });
            for (const QString& path : paths) {
                if (control.stopRequested())
                    break;
                const auto parts = splitPath(path);
                if (!parts || parts->second.isEmpty())
                    continue;
                Measured row{parts->first, parts->second, std::nullopt};
                if (workset::kindOf(row.name) == ItemKind::Photo) {
                    const auto size = imaging::readPictureSize(row.folder + row.name);
                    row.size = size ? size.value() : QSize(0, 0);
                }
                rows.add(std::move(row));
            }
            rows.send();
        },
        [this, state, before, added = std::move(added)] {
            state->reset();
            finishAdding(before, added);
            followDrops();
        });
    return folder;
}

void WorksetView::finishAdding(int before, const std::function<void()>& added) {
    if (set_.count() > before)
        showItem(before + 1);
    if (added)
        added();
}

void WorksetView::addDialogFile(const QString& folder, const QString& name, std::optional<QSize> measured) {
    WorkingSet& set = set_;
    const int t = set.append({QString(), true, folder, set.count()});
    Canvas* box = thumbnail(t);
    set.setRecord(t, Record::Folder, folder);
    const ItemKind kind = workset::kindOf(name);
    const bool deferred = t > 9;
    QSize size(0, 0);
    if (kind == ItemKind::Photo) {
        // The picture of one of the first nine comes from a worker; the row needs only the size.
        if (!deferred)
            size = startFileThumbnail(t, folder + name, name);
        else if (measured) {
            box->clear();
            size = *measured;
        } else {
            size = drawFilePicture(folder + name, *box, DrawerMode::Measure);
        }
    } else {
        box->clear(); // nothing else to measure: not a picture
    }
    set.setLastPictureSize(size);
    set.setRowText(t, workset::rowTextFor(name, size));
    if (deferred) {
        box->drawLater([name, kind](Canvas& pending) {
            printCentred(pending, kPendingText, pending.height() - 60);
            paintKindIcon(pending, kind, name);
            printCentred(pending, name, pending.height() - 20);
        });
        return;
    }
    set.setRecord(t, Record::Thumbnail, QStringLiteral("Y"));
    paintKindIcon(*box, kind, name);
    printCentred(*box, name, box->height() - 20);
    if (kind == ItemKind::Music && !deferred)
        startSongCover(t, name);
}

QStringList WorksetView::admitPaths(const QStringList& paths) {
    workset::SortedPaths sorted = workset::sortOutLineBreaks(paths);
    if (!sorted.withLineBreak.isEmpty())
        prompts_.message(PromptIcon::Exclamation, workset::lineBreakMessage(sorted.withLineBreak));
    return std::move(sorted.addable);
}

int WorksetView::roomLeft() const {
    return set_.roomLeft();
}

void WorksetView::addPath(const QString& path) {
    const auto parts = splitPath(path);
    // Callers have told about these already (admitPaths, the limit).
    if (!parts || workset::hasLineBreak(path) || roomLeft() == 0)
        return;
    const auto& [folder, name] = *parts;
    WorkingSet& set = set_;
    const shell::SettingsFile::Batch batch(set.settings());
    set.settings().write(u"Default", kLastFolderKey, folder);
    const int t = set.append({name, true, folder, set.count()});
    set.setRecord(t, Record::Folder, folder);
    Canvas* box = thumbnail(t);
    const ItemKind kind = workset::kindOf(name);
    QSize size(0, 0);
    if (kind == ItemKind::Photo) {
        size = startFileThumbnail(t, folder + name, name);
        set.setLastPictureSize(size);
    }
    paintKindIcon(*box, kind, name);
    set.setRowText(t, workset::rowTextFor(name, size));
    set.setRecord(t, Record::Thumbnail, QStringLiteral("Y"));
    printCentred(*box, name, box->height() - 20);
    if (kind == ItemKind::Music)
        startSongCover(t, name);
}

void WorksetView::addPlaylistLine(const QString& folder, const QString& name) {
    WorkingSet& set = set_;
    const shell::SettingsFile::Batch batch(set.settings());
    const int t = set.append({QStringLiteral("(音乐)") + name, true, folder, set.count()});
    Canvas* box = thumbnail(t);
    set.setRecord(t, Record::Folder, folder);
    const bool deferred = t > 9;
    // A song is no picture: measuring or drawing it only clears the thumbnail.
    QSize size(0, 0);
    if (workset::kindOf(name) == ItemKind::Photo) {
        size = deferred ? drawFilePicture(folder + name, *box, DrawerMode::Measure)
                        : startFileThumbnail(t, folder + name, name);
    } else {
        box->clear();
    }
    set.setLastPictureSize(size);
    if (deferred) {
        box->drawLater([name](Canvas& pending) {
            printCentred(pending, kPendingText, pending.height() - 60);
            printCentred(pending, name, pending.height() - 20);
            paintKindIcon(pending, ItemKind::Music, name);
        });
        return;
    }
    set.setRecord(t, Record::Thumbnail, QStringLiteral("Y"));
    printCentred(*box, name, box->height() - 20);
    paintKindIcon(*box, ItemKind::Music, name);
    if (!deferred)
        startSongCover(t, name);
}

void WorksetView::dropOnList(const QStringList& paths) {
    waitingDrops_.append(admitPaths(paths));
    followDrops();
}

void WorksetView::followDrops() {
    WorkingSet& set = set_;
    // Files dropped together write the settings file once; an album's opener gets it as it is.
    std::optional<shell::SettingsFile::Batch> batch;
    const int before = set.count();
    while (!waitingDrops_.isEmpty() && !opening_.busy() && !adding_.busy()) {
        const QString path = waitingDrops_.takeFirst();
        if (path.right(4).toLower() == u".alb") {
            batch.reset();
            Q_EMIT openAlbumRequested(path);
            continue;
        }
        if (roomLeft() == 0) {
            // What did not fit goes, albums too.
            waitingDrops_.clear();
            prompts_.message(PromptIcon::Information,
                             workset::itemLimitMessage(set_.capacity(), set.count() - before));
            break;
        }
        if (!batch)
            batch.emplace(set.settings());
        set.setListClickSuppressed(false);
        addPath(path);
        set.setListClickSuppressed(false);
    }
}

} // namespace lyalbum::ui
