/*
 * Makes a new album from the ticked items of the working set. makeAlbum checks the busy flag and
 * the ticks, runs the make dialog, resolves the target file from the stored location, and opens
 * each source album, asking OpenExtractCommands for the keys of password albums. Everything the
 * worker needs is then copied into a shared MakeJob. The background task prepares member files
 * through MemberFiles and assembles the album, and the completion callback reports the result and
 * updates the settings and the keyring. busy_, progress_ and makingName_ are set before the job
 * starts, and workDone clears them together.
 */
#include "MakeEditCommands.h"

#include "FrmChgName.h"
#include "FrmPsdAdd.h"
#include "MakeLocation.h"
#include "MakeSources.h"
#include "OpenExtractCommands.h"

#include "core/album/AlbumEdit.h"
#include "core/album/AlbumFormat.h"
#include "core/album/AlbumReader.h"
#include "core/album/AlbumWriter.h"
#include "core/imaging/ImageScaler.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/NotesBox.h"
#include "ui/common/Pictures.h"
#include "ui/common/Prompts.h"
#include "ui/common/ScreenPixels.h"
#include "ui/common/WindowServices.h"
#include "ui/shell/FrmJD.h"
#include "ui/workset/WorksetView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScreen>

namespace lyalbum::ui {

namespace {

const QString kFailedTitle = QStringLiteral("出错了");

// The physical pixel size of the window's screen, or an empty QSize while the window has no
// screen; the dialog setup takes either as it is.
QSize screenPixels(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? physicalScreenSize(*screen) : QSize();
}

// The success text: the member count and album name, then the carrying hint picked by
// withPassword, then the folder and the size as imaging::formatSize writes it.
QString madeMessage(int members, const QString& albumName, bool withPassword, const QString& folder,
                    qint64 size) {
    // Only a password protects an album; without one the message promises nothing.
    const QString carry = withPassword
                              ? QStringLiteral("    您可以把这个文件拷贝或剪切到U盘或者移动硬盘，只有凭您"
                                               "已设置的密码才能打开哦～～")
                              : QStringLiteral("    您可以把这个文件拷贝或剪切到U盘或者移动硬盘。");
    return QStringLiteral("\n  ★已经把【%1】张照片(音乐及歌词)放进了相册【%2.alb】，\n")
               .arg(members)
               .arg(albumName) +
           carry + QStringLiteral("\n\n    相册文件的存放位置：\n    ") + folder +
           QStringLiteral("\n    相册文件的大小：") + imaging::formatSize(size);
}

} // namespace

MakeEditCommands::MakeEditCommands(const AlbumCommandParts& parts, OpenExtractCommands& openCommands,
                                   MemoBox& notes, std::function<QString()> albumNameProposal,
                                   QObject* parent)
    : QObject(parent), parts_(parts), openCommands_(openCommands), notes_(notes),
      albumNameProposal_(std::move(albumNameProposal)), work_(this, tasks::WorkerLane::LongWork) {}

QPixmap MakeEditCommands::dialogBackground() {
    return pictures::pixmap(pictures::Picture::ToolbarFiller);
}

// Counts are read when called, so 12 files with 5 ticked give a line naming 12 files and 5 to be
// packed.
QString MakeEditCommands::makeTipLine() const {
    workset::WorkingSet& set = parts_.set;
    return QStringLiteral("★共%1个文件，勾选的%2个将被装入电子相册。")
        .arg(set.count())
        .arg(set.tickedCount());
}

void MakeEditCommands::makeAlbum() {
    // One album operation at a time, whichever menu or key asks.
    if (parts_.busy.isBusy())
        return;
    workset::WorkingSet& set = parts_.set;
    shell::AppContext& context = parts_.context;
    shell::SettingsFile& settings = context.settings();
    Prompts& prompts = parts_.prompts;
    if (set.tickedCount() == 0) {
        prompts.message(PromptIcon::Exclamation, QStringLiteral("至少要选择一张照片(音乐)放进相册的哦"));
        return;
    }

    MakeDialogSetup setup;
    setup.tipLine = makeTipLine();
    const QString lastSize = settings.read(context.resizeSection(), u"ChangeSize");
    // The size text of the last successful make, or 800 the first time, the same value as
    // PrepareOptions' default maxSide.
    setup.maxSizeText = lastSize.isEmpty() ? QStringLiteral("800") : lastSize;
    setup.openedAlbums = openCommands_.openedAlbums();
    setup.currentOpenedAlbum = openCommands_.currentOpenedAlbum();
    setup.background = dialogBackground();
    setup.screenPixels = screenPixels(parts_.window);
    setup.proposedName = albumNameProposal_();
    FrmPsdAdd dialog(setup, context, prompts, parts_.desktop, &parts_.window);
    dialog.activate();
    if (runMakeDialog_)
        runMakeDialog_(dialog);
    else
        dialog.exec();
    const QString name = dialog.albumName();
    if (name.isEmpty())
        return;

    QString location = settings.read(u"Default", u"上次相册目录");
    // Nothing stored yet: the desktop choice is taken and stored, so albumStartFolder and later
    // makes see the same location.
    if (location.isEmpty()) {
        location = make::kDesktopChoice;
        settings.write(u"Default", u"上次相册目录", location);
    }
    // albumFolderFor returns a folder ending in "/", so appending the name and ".alb" makes the
    // full target path.
    const QString folder = make::albumFolderFor(location, context.folders());
    QDir().mkpath(folder); // a folder that cannot be made shows when the album is written
    const QString target = folder + name + u".alb";
    // Replacing an existing file needs the user's yes; a no ends the command.
    if (QFileInfo::exists(target) &&
        !prompts.question(QStringLiteral("确实要更新这个相册吗？\n\n") + target, QStringLiteral("更新确认")))
        return;

    const QList<make::TickedItem> items = make::tickedItems(set);
    // Members of password albums need their keys; a refused prompt makes nothing.
    make::OpenedSources albums;
    // sourceAlbums lists each album once. A read or open failure shows the path and error and ends
    // the command. A null from keyFor ends it without another message. Nothing has been written
    // yet in any of these cases.
    for (const QString& path : make::sourceAlbums(items)) {
        const auto index = album::readAlbumIndex(path);
        if (!index) {
            prompts.message(PromptIcon::Critical, path + u'\n' + index.error().message, kFailedTitle);
            return;
        }
        std::optional<album::AlbumKey> key;
        if (index->hasPassword()) {
            const album::AlbumKey* known = openCommands_.keyFor(path);
            if (!known)
                return;
            // A clone, so the job owns a key of its own, independent of the keyring entry it came
            // from.
            key = known->clone();
        }
        auto opened = album::openAlbum(path, key ? &*key : nullptr);
        if (!opened) {
            prompts.message(PromptIcon::Critical, path + u'\n' + opened.error().message, kFailedTitle);
            return;
        }
        albums.insert_or_assign(path, make::OpenedSource{std::move(opened).value(), std::move(key)});
    }
    const QString sizeText = dialog.TxtSX_max->text();

    // Everything the worker needs, taken now: the window may change while the album is written.
    struct MakeJob {
        QList<make::TickedItem> items;
        make::OpenedSources albums;
        album::SecureBytes password;
        make::PrepareOptions options;
        QString target;
        album::KdfLimits kdfLimits;
        std::optional<make::MemberFiles> copies;
    };
    // Shared by both lambdas below, so the job lives until the worker and the completion are both
    // done with it.
    auto job = std::make_shared<MakeJob>();
    job->items = items;
    job->albums = std::move(albums);
    // An empty SecureBytes means no password; the worker and the completion both test it with
    // isEmpty.
    job->password = dialog.withPassword() ? dialog.takePassword() : album::SecureBytes();
    job->options.scalePhotos = dialog.scalePhotos();
    job->options.maxSide = dialog.maxSide();
    job->target = target;
    job->kdfLimits = kdfLimits_;
    // Built in place since MemberFiles cannot be copied; its temporary folder is made only when a
    // first copy needs it.
    job->copies.emplace(context.privateCopies().folder(), context.runStamp());

    // The toolbar and the commands that would touch the album wait until it is made.
    busy_.emplace(parts_.busy);
    progress_ = new FrmJD(&parts_.window);
    progress_->setJobName(QStringLiteral("【%1.alb】").arg(name));
    progress_->offerCancel(&parts_.window);
    // Stopped by the user: the worker stops at its next step, the old album stays as it was.
    connect(progress_, &FrmJD::cancelRequested, &work_, &tasks::BackgroundTask::requestStop);
    makingName_ = name;
    progress_->showCentred();
    connect(&work_, &tasks::BackgroundTask::progressed, progress_, &FrmJD::step, Qt::UniqueConnection);

    work_.run<Result<album::AssembleReport>>(
        [job](tasks::TaskControl& control) -> Result<album::AssembleReport> {
            const auto stop = [&control] { return control.stopRequested(); };
            job->options.stopRequested = stop;
            job->options.progress = [&control](int i, int n) {
                // The fraction divides by n + 1, so it stays below 1: item 3 of 4 gives 0.6.
                control.progress(QStringLiteral("正在准备照片(音乐)(%1/%2)...").arg(i).arg(n),
                                 double(i) / (n + 1));
            };
            // Stops at the first failing item or stop request; its error, of kind Stopped for a
            // stop, becomes the job's result.
            const auto sources = job->copies->prepare(job->items, job->albums, job->options);
            if (!sources)
                return sources.error();
            album::AssembleRequest request;
            request.targetPath = job->target;
            request.members = sources.value();
            request.itemCount = job->items.size();
            request.password = job->password.isEmpty() ? nullptr : &job->password;
            request.kdfLimits = job->kdfLimits;
            request.progress = [&control](int i, int n) {
                // qMin keeps the count in the text at most n: i = 5 with n = 4 shows 4/4.
                control.progress(QStringLiteral("正把照片(音乐)装入相册(%1/%2)...").arg(qMin(i, n)).arg(n),
                                 double(i) / (n + 1));
            };
            // The album is written beside the old one, which it replaces only once it is whole.
            auto made = album::assembleAlbum(request, stop);
            // Resetting MemberFiles removes its temporary folder here on the worker's side,
            // whether the album was made or not.
            job->copies.reset(); // the plain copies go at once
            return made;
        },
        [this, job, name, folder, sizeText](Result<album::AssembleReport> made) {
            if (progress_)
                progress_->close();
            // The guard runs workDone on every return below, the early ones included, so the busy
            // flag is released on each path.
            const auto done = qScopeGuard([this] { workDone(); });
            // Stopped by the end of the program: nothing more to say.
            if ((!made && made.error().kind == ErrorKind::Stopped) || parts_.state.exiting())
                return;
            Prompts& answerPrompts = parts_.prompts;
            if (!made) {
                answerPrompts.message(PromptIcon::Critical, made.error().message, kFailedTitle);
                return;
            }
            shell::AppContext& appContext = parts_.context;
            appContext.settings().write(appContext.resizeSection(), u"ChangeSize", sizeText);
            // protectedAlbum follows the password given in the dialog. Without one, any remembered
            // key for the target is forgotten. With one, the new key and password are remembered,
            // so reopening the album needs no prompt.
            const bool protectedAlbum = !job->password.isEmpty();
            // Whatever unlocked an older album of this name no longer fits it.
            if (!protectedAlbum)
                appContext.keyring().forget(job->target);
            else
                appContext.keyring().remember(job->target, std::move(made.value().key),
                                              std::move(job->password));
            answerPrompts.message(
                PromptIcon::Information,
                madeMessage(made->memberCount, name, protectedAlbum, folder, made->albumSize),
                QStringLiteral("制作成功"));
        });
}

// deleteLater rather than an immediate delete. Clearing makingName_ and busy_ then frees the
// window for the next command.
void MakeEditCommands::workDone() {
    if (progress_)
        progress_->deleteLater();
    progress_.clear();
    makingName_.reset();
    busy_.reset();
}

std::optional<QString> MakeEditCommands::albumBeingMade() const {
    return work_.busy() ? makingName_ : std::nullopt;
}

FrmJD* MakeEditCommands::progressWindow() const {
    return progress_.data();
}

} // namespace lyalbum::ui
