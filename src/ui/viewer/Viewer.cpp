#include "Viewer.h"

#include "DisplayText.h"
#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/shell/AppContext.h"
#include "platform/Desktop.h"
#include "ui/common/Canvas.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/mainwindow/NotesBox.h"
#include "ui/workset/WorksetView.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>

namespace lyalbum::ui {

namespace {

using workset::ItemKind;
using workset::Record;

const QColor kLyricsInk(200, 90, 210);

} // namespace

Viewer::Viewer(FrmMain& window) : QObject(&window), window_(window) {
    PicShowMe2 = new Canvas(window_.PicK_ShowMe);
    PicShowMe2->setBackColor(window_.PicShowMe->backColor());
    PicShowMe2->hide();
    PicZoom = new ZoomBar(window_.PicK_ShowMe);
    PicZoom->hide();
    connect(PicZoom, &ZoomBar::commandChosen, this, &Viewer::zoomCommand);
    replaceTimers(timerTickers());

    window_.PicShowMe->setMouseTracking(true);
    window_.PicShowMe->installEventFilter(this);
    window_.PicK_ShowMe->setMouseTracking(true);
    window_.PicK_ShowMe->installEventFilter(this);
    window_.List_LST->viewport()->setMouseTracking(true);
    window_.List_LST->viewport()->installEventFilter(this);
    connect(window_.List_LST, &QListWidget::itemDoubleClicked, this, [this] { openSelectedItem(); });
    connect(&window_.workingSet(), &workset::WorkingSet::cleared, this, &Viewer::resetZoom);

    // The notes box takes the keyboard only when clicked (or when a click picked an item), so that
    // in the layouts without the list the keys reach the picture instead of typing into the note.
    window_.TxtMemo->setFocusPolicy(Qt::ClickFocus);
    watchKeys(&window_);
    watchKeys(window_.List_LST);
    watchKeys(window_.PicShowMe);
    watchKeys(window_.TxtMemo);
}

Viewer::~Viewer() = default;

FrmQuanPin* Viewer::fullScreenWindow() const {
    return frmQuanPin_.data();
}

void Viewer::showSelectedItem() {
    workset::WorkingSet& set = window_.workingSet();
    if (set.listClickSuppressed() || !window_.startupComplete())
        return;
    window_.lbl_playMp3->hide();
    if (set.isEmpty())
        return;
    const int row = window_.List_LST->currentRow();
    if (row < 0 || row >= set.count())
        return;
    const int n = row + 1;
    window_.worksetView().showThumbnailFirst(n);
    if (set.isAlbumMember(n))
        showAlbumItem(n);
    else
        showDiskItem(n);
    window_.PicShowMe->show();
}

void Viewer::showDiskItem(int n) {
    workset::WorkingSet& set = window_.workingSet();
    const QString source = set.item(n).source;
    const QString name = set.itemName(n);
    const QString path = source + name;
    if (!QFileInfo::exists(path)) {
        window_.prompts().message(PromptIcon::Exclamation, missingFileMessage(path));
        return;
    }
    if (const std::optional<FolderTitle> title = folderTitle(source)) {
        window_.prtForm(title->title);
        albumNameProposal_ = title->albumName;
    }
    window_.worksetView().drawPendingThumbnails(10, [n](int item) { return item >= n; });

    switch (set.kind(n)) {
    case ItemKind::Music:
        window_.showMusicPanel(60);
        showLyricsPictureForMusic();
        break;
    case ItemKind::Lyrics:
        // While a song plays the lyrics picture shows that song's lyrics (the player's part).
        if (!window_.musicPlaying()) {
            QFile file(path);
            showLyricsText(file.open(QIODevice::ReadOnly) ? decodeLyricsText(file.readAll()) : QString());
        }
        break;
    case ItemKind::Photo:
        showDiskPhoto(n, path);
        break;
    case ItemKind::Other:
        window_.PicK_ShowLRC->hide();
        window_.showFilePanel(100);
        break;
    }
    setNotes(n, noteInvitation(name));
}

void Viewer::showAlbumItem(int n) {
    workset::WorkingSet& set = window_.workingSet();
    const std::optional<workset::AlbumReference> reference = set.albumReference(n);
    if (!reference)
        return;
    if (!QFileInfo::exists(reference->albumPath)) {
        window_.prompts().message(PromptIcon::Exclamation, missingAlbumMessage(reference->albumPath));
        return;
    }
    window_.prtForm(albumTitle(reference->albumPath));

    switch (set.kind(n)) {
    case ItemKind::Music:
        window_.showMusicPanel(60);
        showLyricsPictureForMusic();
        break;
    case ItemKind::Lyrics:
        // Read in memory: a lyrics member is shown without leaving a copy behind.
        if (!window_.musicPlaying()) {
            const album::AlbumKey* key = window_.context().keyring().key(reference->albumPath);
            const Result<QByteArray> bytes = album::readMember(reference->albumPath, reference->ordinal, key);
            showLyricsText(bytes ? decodeLyricsText(bytes.value()) : QString());
        }
        break;
    case ItemKind::Photo:
        window_.PicK_ShowLRC->hide();
        if (const std::optional<OpenedAlbum> album = openAlbumOrSay(reference->albumPath)) {
            // Measured before the zoom is prepared, so that the actual size is this photo's.
            const QByteArray member = readAlbumPhoto(n, *album);
            const double ratio = prepareZoom();
            drawAlbumPhoto(n, *album, member, ratio);
            drawPendingOfAlbum(set.item(n).source);
            captionPicSize();
            if (zoom_.keepZoom || zoom_.actualSize) {
                window_.PicShowMe->show();
                PicShowMe2->hide();
            }
            if (!slideshowRunning())
                showLayoutTip();
        }
        break;
    case ItemKind::Other:
        window_.PicK_ShowLRC->hide();
        window_.showFilePanel(100);
        break;
    }
    setNotes(n, QString());
}

std::optional<Viewer::OpenedAlbum> Viewer::openAlbumOrSay(const QString& albumPath) {
    const album::AlbumKey* key = window_.context().keyring().key(albumPath);
    Result<album::AlbumIndex> index = album::openAlbum(albumPath, key);
    if (!index) {
        window_.prompts().message(PromptIcon::Exclamation, unreadableAlbumMessage(index.error()));
        return std::nullopt;
    }
    return OpenedAlbum{albumPath, std::move(index).value(), key};
}

void Viewer::showAlbumMember(const QString& source, double ratio) {
    const std::optional<workset::AlbumReference> reference = workset::albumReferenceOf(source, 0);
    if (!reference)
        return;
    const std::optional<OpenedAlbum> album = openAlbumOrSay(reference->albumPath);
    if (!album)
        return;
    workset::WorkingSet& set = window_.workingSet();
    const int selected = window_.List_LST->currentRow() + 1;
    if (selected >= 1 && set.item(selected).source == source && set.kind(selected) == ItemKind::Photo)
        drawAlbumPhoto(selected, *album, readAlbumPhoto(selected, *album), ratio);
    drawPendingOfAlbum(source);
}

void Viewer::setNotes(int n, const QString& fallback) {
    const QString note = window_.workingSet().record(n, Record::Note);
    if (slideshowRunning()) {
        window_.TxtMemo->setText(note);
        window_.TxtMemo->setPlaceholderText(QString());
        return;
    }
    // The invitation is a hint in the empty box, never text: stored, it would become the item's
    // note and travel into the album.
    window_.TxtMemo->setText(note);
    window_.TxtMemo->setPlaceholderText(note.isEmpty() ? fallback : QString());
    if (fallback.isEmpty())
        return;
    // The box invites typing when the user picked the item with the mouse; keys that walk the
    // list keep the focus where they are.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        window_.TxtMemo->setFocus();
        window_.TxtMemo->selectAll();
    }
}

void Viewer::showLyricsText(const QString& text) {
    Canvas& sheet = *window_.PicK_ShowLRC;
    for (std::size_t i = window_.lblShowLrc.size(); i > 1; --i)
        window_.lblShowLrc[i - 1]->deleteLater();
    window_.lblShowLrc.resize(std::min<std::size_t>(window_.lblShowLrc.size(), 1));
    sheet.setPicture(QImage());
    sheet.setGeometry(window_.PicK_ShowMe->geometry());
    sheet.clear();
    const QString background = window_.context().folders().settings() + QStringLiteral("LYXC_background.jpg");
    if (QFileInfo::exists(background))
        sheet.drawImage(QImage(background));

    QFont font = window_.lblShowLrc.empty() ? sheet.font() : window_.lblShowLrc.front()->font();
    font.setPointSize(12);
    font.setBold(false);
    sheet.setPrintFont(font);
    sheet.setForeColor(kLyricsInk);
    qreal y = 10;
    const qreal halfLine = sheet.textSize(QStringLiteral("A")).height() / 2;
    for (const QString& line : lyricsDisplayLines(text)) {
        y += halfLine;
        sheet.setPrintPosition(QPointF((sheet.width() - sheet.textSize(line).width()) / 2, y));
        sheet.printText(line);
        y = sheet.printPosition().y();
    }
    window_.lblShowLrc_Top->hide();
    if (!lyricsFolded()) {
        sheet.show();
        sheet.raise();
    }
}

void Viewer::showLyricsPictureForMusic() {
    // Without a song playing there are no lyrics to follow: the music panel stays in view.
    if (window_.musicPlaying() && !lyricsFolded())
        window_.PicK_ShowLRC->show();
    else
        window_.PicK_ShowLRC->hide();
}

bool Viewer::lyricsFolded() const {
    // The panel-lyrics switch keeps its caption in the settings file: "+" means folded away.
    return window_.context().settings().read(u"歌词窗口", u"Dis") == u"+";
}

void Viewer::showLayoutTip() {
    const QString layout = window_.context().settings().read(u"Default", u"上次窗口");
    if (layout == u"A" || layout == u"C")
        window_.showFloatTip(QStringLiteral("文件拖放:"),
                             QStringLiteral("  拖拉任一个文件到小图上可快速替换哦"), QStringLiteral("SLT"));
    else if (layout == u"B")
        window_.showFloatTip(QStringLiteral("文件拖放:"),
                             QStringLiteral("  拖拉一或多个文件来这里即可快速添加"), QStringLiteral("LST"));
}

void Viewer::openItem(int row) {
    workset::WorkingSet& set = window_.workingSet();
    const int n = row + 1;
    if (n < 1 || n > set.count())
        return;
    const ItemKind kind = set.kind(n);
    if (kind == ItemKind::Music) {
        handSongToPlayer(row);
        return;
    }
    if (kind != ItemKind::Other)
        return;
    if (set.isAlbumMember(n))
        openAlbumMemberCopy(n);
    else
        openWithDesktop(set.item(n).source + set.item(n).rowText.mid(4));
}

void Viewer::openSelectedItem() {
    const int row = window_.List_LST->currentRow();
    if (row < 0 || row >= window_.workingSet().count())
        return;
    const bool ticked = window_.workingSet().item(row + 1).ticked;
    openItem(row);
    window_.workingSet().setTicked(row + 1, !ticked);
}

void Viewer::handSongToPlayer(int) {}

void Viewer::openAlbumMemberCopy(int n) {
    const std::optional<workset::AlbumReference> reference = window_.workingSet().albumReference(n);
    if (!reference)
        return;
    const album::AlbumKey* key = window_.context().keyring().key(reference->albumPath);
    const Result<QString> extracted = album::extractMember(reference->albumPath, reference->ordinal,
                                                           window_.context().folders().settings(), key);
    if (!extracted) {
        window_.prompts().message(PromptIcon::Critical, kOpenFailedMessage);
        return;
    }
    const QString copy = runCopyName(extracted.value(), window_.context().runStamp());
    if (QFileInfo::exists(copy))
        QFile::remove(extracted.value());
    else
        QFile::rename(extracted.value(), copy);
    if (QFileInfo::exists(copy))
        openWithDesktop(copy);
}

void Viewer::openWithDesktop(const QString& path) {
    if (!QFileInfo::exists(path) || !window_.desktop().openPath(path))
        window_.prompts().message(PromptIcon::Critical, kOpenFailedMessage);
}

} // namespace lyalbum::ui
