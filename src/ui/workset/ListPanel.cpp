/*
 * Builds the list column: a checkable QListWidget on the list's pink with a one-action context
 * menu, and turns the list's signals, keys, drops and Ctrl + clicks into the panel's own signals
 * carrying 0-based rows. Rows written through appendRow and setRow raise updating_ around the
 * change, so the itemChanged handler drops those writes and rowTickChanged reports only ticks the
 * user turns. One event filter serves both the list, for keys, and its viewport, for drags, drops,
 * pointer moves and mouse presses.
 */
#include "ListPanel.h"

#include "ui/common/PanelLook.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <array>

namespace lyalbum::ui {

ListPanel::ListPanel(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicK_LST"));
    setBackColor(kListPink);
    clear();
    List_LST = new QListWidget(this);
    List_LST->setObjectName(QStringLiteral("List_LST"));
    List_LST->setAccessibleName(QStringLiteral("文件清单"));
    List_LST->setFrameShape(QFrame::NoFrame);
    // Every row is one line: the view lays out 100,000 rows without measuring each.
    List_LST->setUniformItemSizes(true);
    paintBackground(List_LST, kListPink);

    connect(List_LST, &QListWidget::currentRowChanged, this, &ListPanel::currentRowChanged);
    connect(List_LST, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = List_LST->row(item);
        // A row of −1 means the item is no longer in the list, and nothing is reported for it.
        if (!updating_ && row >= 0)
            Q_EMIT rowTickChanged(row, item->checkState() == Qt::Checked);
    });
    connect(List_LST, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT rowDoubleClicked(List_LST->row(item)); });
    // Keys reach the list widget, while mouse and drag events reach its viewport, so the filter
    // watches both.
    List_LST->installEventFilter(this);
    List_LST->setAcceptDrops(true);
    List_LST->viewport()->setAcceptDrops(true);
    // Tracking lets MouseMove arrive with no button held, for pointerMovedOverList.
    List_LST->viewport()->setMouseTracking(true);
    List_LST->viewport()->installEventFilter(this);

    rowMenu_ = new QMenu(this);
    mRemoveRow = rowMenu_->addAction(QStringLiteral("从清单中移除"));
    mRemoveRow->setObjectName(QStringLiteral("mRemoveRow"));
    connect(mRemoveRow, &QAction::triggered, this, [this] {
        if (currentRow() >= 0)
            Q_EMIT removeRequested(currentRow());
    });
    List_LST->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List_LST, &QWidget::customContextMenuRequested, this, [this](QPoint position) {
        const int row = List_LST->row(List_LST->itemAt(position));
        // A right-click below the last row gives −1 and shows no menu.
        if (row < 0)
            return;
        // The menu's action removes the current row, so the clicked row is selected before the
        // menu opens.
        List_LST->setCurrentRow(row);
        rowMenu_->popup(List_LST->viewport()->mapToGlobal(position));
    });
}

int ListPanel::rowCount() const {
    return List_LST->count();
}

QString ListPanel::rowText(int row) const {
    const QListWidgetItem* item = List_LST->item(row);
    return item ? item->text() : QString();
}

bool ListPanel::rowTicked(int row) const {
    const QListWidgetItem* item = List_LST->item(row);
    return item && item->checkState() == Qt::Checked;
}

bool ListPanel::anyRowTicked() const {
    for (int row = 0; row < List_LST->count(); ++row) {
        if (rowTicked(row))
            return true;
    }
    return false;
}

int ListPanel::currentRow() const {
    return List_LST->currentRow();
}

QString ListPanel::currentRowText() const {
    const QListWidgetItem* item = List_LST->currentItem();
    return item && List_LST->currentRow() >= 0 ? item->text() : QString();
}

void ListPanel::setCurrentRow(int row) {
    List_LST->setCurrentRow(row);
}

void ListPanel::appendRow(const QString& text, bool ticked) {
    auto* row = new QListWidgetItem(text);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // The item gets its check state before it is added; updating_ covers the insert, so any
    // itemChanged it raises is not taken for a user's tick.
    updating_ = true;
    List_LST->addItem(row);
    updating_ = false;
}

void ListPanel::setRow(int row, const QString& text, bool ticked) {
    QListWidgetItem* item = List_LST->item(row);
    if (!item)
        return;
    updating_ = true;
    // Only what differs is set.
    if (item->text() != text)
        item->setText(text);
    const Qt::CheckState tick = ticked ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != tick)
        item->setCheckState(tick);
    updating_ = false;
}

void ListPanel::clearRows() {
    List_LST->clear();
}

void ListPanel::removeLastRow() {
    // takeItem hands the item over, so it is deleted here; on an empty list the row is −1,
    // takeItem gives null, and deleting null does nothing.
    delete List_LST->takeItem(List_LST->count() - 1);
}

void ListPanel::placeList(const QRect& area) {
    List_LST->setGeometry(area);
}

void ListPanel::setListToolTip(const QString& text) {
    List_LST->setToolTip(text);
}

void ListPanel::watchListKeys(QObject* watcher) {
    List_LST->installEventFilter(watcher);
}

QWidget& ListPanel::listWidget() const {
    return *List_LST;
}

bool ListPanel::isList(const QObject* object) const {
    return object == List_LST;
}

bool ListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List_LST) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked off so the keypad's arrow keys count as well; Alt must be the
        // only modifier left.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            // The reorder buttons' keys: Alt with the keys that move through the list.
            static const std::array<int, 4> moves = {Qt::Key_Home, Qt::Key_Up, Qt::Key_Down, Qt::Key_End};
            const auto move = std::find(moves.begin(), moves.end(), key->key());
            if (move == moves.end())
                return false;
            // The key's index in moves is the button: Alt+↑ gives 1. Returning true keeps the list
            // from moving its selection.
            Q_EMIT moveKeyPressed(int(move - moves.begin()));
            return true;
        }
        // Any other modifier leaves the key to the list.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            Q_EMIT arrowPressed(key->key() == Qt::Key_Left ? -1 : +1);
            return true;
        }
        // Without a selected row, Delete goes on to the list.
        if (key->key() == Qt::Key_Delete && currentRow() >= 0) {
            Q_EMIT removeRequested(currentRow());
            return true;
        }
        return false;
    }
    if (watched != List_LST->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Drag enter and drag move are both answered here and consumed.
        answerFileDrag(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop:
        // The drop is consumed even when it carries no files.
        if (const QStringList files = acceptDroppedFiles(static_cast<QDropEvent*>(event)); !files.isEmpty())
            Q_EMIT filesDropped(files);
        return true;
    case QEvent::MouseMove:
        Q_EMIT pointerMovedOverList();
        // Not consumed, so the list still sees the pointer move.
        return false;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = List_LST->row(List_LST->itemAt(mouse->position().toPoint()));
        // Only a left press with Ctrl on a row is taken; every other press goes on to the list.
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier) || row < 0)
            return false;
        // Taken here: the list's own Ctrl + click would take the selection away.
        List_LST->setCurrentRow(row);
        Q_EMIT rowCtrlClicked(row);
        return true;
    }
    default:
        return false;
    }
}

} // namespace lyalbum::ui
