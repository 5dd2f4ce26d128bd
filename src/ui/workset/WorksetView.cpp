// The working set in the main window: the list and the strip follow the working set, the list's
// ticks go back into it, and the events of the list, the thumbnails and the reorder buttons.
// Adding is in WorksetAdding.cpp, the strip in WorksetStrip.cpp, albums in WorksetAlbum.cpp.
#include "WorksetView.h"

#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/mainwindow/PictureControls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

#include <array>

namespace lyalbum::ui {

using workset::WorkingSet;

namespace {

// Local files in dragged data, in order; nothing when it holds no file list.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// Dragging over a target that takes files: a copy when the data holds files, else no drop.
void answerDrag(QDragMoveEvent* event) {
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace

WorksetView::WorksetView(FrmMain& window) : QObject(&window), window_(window) {
    WorkingSet& set = window_.workingSet();
    connect(&set, &WorkingSet::itemAppended, this, &WorksetView::itemAppended);
    connect(&set, &WorkingSet::itemChanged, this, &WorksetView::itemChanged);
    connect(&set, &WorkingSet::itemMoved, this, &WorksetView::itemMoved);
    connect(&set, &WorkingSet::cleared, this, &WorksetView::cleared);

    QListWidget* list = window_.List_LST;
    connect(list, &QListWidget::itemChanged, this,
            [this, list](QListWidgetItem* item) { listItemChanged(list->row(item)); });
    list->installEventFilter(this);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);

    // The template accepts dropped files; thumbnails are made like it.
    window_.PicSltA.front()->setAcceptDrops(true);
    raised_ = new QFrame(window_.PicK_SLT);
    raised_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    raised_->setLineWidth(2);
    raised_->setAttribute(Qt::WA_TransparentForMouseEvents);
    raised_->hide();

    for (PictureBox* button : window_.CmdUpDown)
        button->installEventFilter(this);
}

WorksetView::~WorksetView() = default;

// --- Following the working set ------------------------------------------------------------------

void WorksetView::itemAppended(int n) {
    const workset::Item& item = window_.workingSet().item(n);
    auto* row = new QListWidgetItem(item.rowText);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(item.ticked ? Qt::Checked : Qt::Unchecked);
    updatingList_ = true;
    window_.List_LST->addItem(row);
    updatingList_ = false;
    newThumbnail(n);
}

void WorksetView::itemChanged(int n) {
    QListWidgetItem* row = window_.List_LST->item(n - 1);
    if (!row)
        return;
    const workset::Item& item = window_.workingSet().item(n);
    updatingList_ = true;
    if (row->text() != item.rowText)
        row->setText(item.rowText);
    const Qt::CheckState tick = item.ticked ? Qt::Checked : Qt::Unchecked;
    if (row->checkState() != tick)
        row->setCheckState(tick);
    updatingList_ = false;
}

void WorksetView::itemMoved(int from, int to) {
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    // Rows keep their places (and the selection its row): their texts and ticks follow the items.
    for (int n = low; n <= high; ++n)
        itemChanged(n);
    // The pictures move with their items; a thumbnail's tool tip and raised look stay in place.
    QList<QImage> pictures;
    for (int n = low; n <= high; ++n)
        pictures.append(thumbnail(n) ? thumbnail(n)->image() : QImage());
    pictures.move(from - low, to - low);
    for (int n = low; n <= high; ++n) {
        Canvas* box = thumbnail(n);
        if (!box)
            continue;
        const QImage& picture = pictures[n - low];
        box->clear();
        box->drawImage(picture, QRectF(QPointF(0, 0), picture.deviceIndependentSize()));
    }
}

void WorksetView::cleared() {
    window_.List_LST->clear();
    raised_->setParent(window_.PicK_SLT);
    raised_->hide();
    raisedItem_ = 0;
    std::vector<Canvas*>& strip = window_.PicSltA;
    while (strip.size() > 1) {
        delete strip.back();
        strip.pop_back();
    }
}

void WorksetView::listItemChanged(int row) {
    if (updatingList_ || row < 0)
        return;
    const QListWidgetItem* item = window_.List_LST->item(row);
    window_.workingSet().setTicked(row + 1, item->checkState() == Qt::Checked);
}

// --- Selection ----------------------------------------------------------------------------------

void WorksetView::selectItem(int n) {
    window_.List_LST->setCurrentRow(n - 1);
}

void WorksetView::selectItemQuietly(int n) {
    const workset::ListClickSuppression quiet(window_.workingSet());
    window_.List_LST->setCurrentRow(n - 1);
}

int WorksetView::selectedItem() const {
    return std::max(window_.List_LST->currentRow() + 1, 0);
}

// --- Reordering ---------------------------------------------------------------------------------

QString WorksetView::moveToolTip(int button) const {
    static const std::array<QString, 4> actions = {
        QStringLiteral("上移至最前"), QStringLiteral("上移一个位置"), QStringLiteral("下移一个位置"),
        QStringLiteral("下移至最后")};
    const QListWidgetItem* selected = window_.List_LST->currentItem();
    const QString rowText = selected && window_.List_LST->currentRow() >= 0 ? selected->text() : QString();
    return u"将" + rowText + actions.at(std::clamp(button, 0, 3));
}

void WorksetView::moveSelected(int button) {
    const int s = window_.List_LST->currentRow();
    if (s < 0) {
        window_.prompts().message(PromptIcon::Exclamation, QStringLiteral("还没有任何照片"),
                                  QStringLiteral("嘿嘿"));
        return;
    }
    // Items arriving from an album must keep the numbers they were given.
    if (loading_)
        return;
    WorkingSet& set = window_.workingSet();
    const int n = s + 1;
    const int count = set.count();
    const bool up = button == 0 || button == 1;
    if ((up && s < 1) || (!up && s >= count - 1) || button < 0 || button > 3)
        return;
    const workset::ListClickSuppression quiet(set);
    switch (button) {
    case 0:
        window_.List_LST->setCurrentRow(set.moveToTop(n) - 1);
        layOutStripAfter(1);
        break;
    case 1:
        window_.List_LST->setCurrentRow(set.moveUp(n) - 1);
        layOutStripAfter(2);
        break;
    case 2:
        window_.List_LST->setCurrentRow(set.moveDown(n) - 1);
        layOutStripAfter(2);
        break;
    case 3:
        window_.List_LST->setCurrentRow(set.moveToBottom(n) - 1);
        layOutStripFromEnd();
        break;
    }
}

// --- Events -------------------------------------------------------------------------------------

bool WorksetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.List_LST)
        return listEvent(event);
    if (watched == window_.List_LST->viewport())
        return listViewportEvent(event);
    if (event->type() == QEvent::ToolTip) {
        const auto& buttons = window_.CmdUpDown;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (watched == buttons[i])
                buttons[i]->setToolTip(moveToolTip(int(i)));
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        const auto& strip = window_.PicSltA;
        const auto found = std::find(strip.begin() + 1, strip.end(), watched);
        if (found != strip.end())
            return thumbnailEvent(int(found - strip.begin()), event);
        break;
    }
    default:
        break;
    }
    return false;
}

bool WorksetView::listEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
        stepSelection(key->key() == Qt::Key_Left ? -1 : +1);
        return true;
    }
    return false;
}

void WorksetView::stepSelection(int direction) {
    const int count = window_.workingSet().count();
    const int selected = selectedItem();
    if (count == 0)
        return;
    if (direction < 0 && selected != 1)
        selectItem(selected == 0 ? count : selected - 1);
    else if (direction > 0 && selected != count)
        selectItem(selected + 1);
}

// The local files of a drop, which is accepted as a copy when it carries any.
static QStringList acceptDroppedFiles(QDropEvent* drop) {
    const QStringList files = localFiles(drop->mimeData());
    if (!files.isEmpty()) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    }
    return files;
}

bool WorksetView::listViewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        answerDrag(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop:
        if (const QStringList files = acceptDroppedFiles(static_cast<QDropEvent*>(event)); !files.isEmpty())
            dropOnList(files);
        return true;
    default:
        return false;
    }
}

bool WorksetView::thumbnailEvent(int n, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        selectItem(n);
        if (press->modifiers() & Qt::ControlModifier)
            Q_EMIT editRequested();
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        selectItem(n);
        const int selected = selectedItem();
        if (selected > 0) {
            WorkingSet& set = window_.workingSet();
            set.setTicked(selected, !set.item(selected).ticked);
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        answerDrag(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop: {
        if (const QStringList files = acceptDroppedFiles(static_cast<QDropEvent*>(event)); !files.isEmpty())
            replaceByDrop(n, files.front());
        return true;
    }
    default:
        return false;
    }
}

} // namespace lyalbum::ui
