// The working set in the main window: the list and the strip follow the working set, the list's
// ticks go back into it, and what the user does in the list, the thumbnails and the reorder
// buttons. Adding is in WorksetAdding.cpp, the strip in WorksetStrip.cpp, albums in WorksetAlbum.cpp.
#include "WorksetView.h"

#include "ListPanel.h"
#include "ReorderButtons.h"
#include "ThumbnailStrip.h"

#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/Prompts.h"
#include "ui/common/WindowServices.h"

#include <array>

namespace lyalbum::ui {

using workset::WorkingSet;

// The set's change signals drive the row and thumbnail followers. The list's and the strip's user
// actions go to their handlers, and the reorder buttons go to moveSelected. awaited_ starts with
// only its unused element 0.
WorksetView::WorksetView(ListPanel& list, ThumbnailStrip& strip, ReorderButtons& reorder, WorkingSet& set,
                         shell::AppContext& context, Prompts& prompts, BusyState& busy, WindowTitle& title,
                         const ProgramState& state, QObject* parent)
    : QObject(parent), list_(list), strip_(strip), set_(set), context_(context), prompts_(prompts),
      busy_(busy), title_(title), state_(state), opening_(this), adding_(this) {
    connect(&set_, &WorkingSet::itemAppended, this, &WorksetView::itemAppended);
    connect(&set_, &WorkingSet::itemChanged, this, &WorksetView::itemChanged);
    connect(&set_, &WorkingSet::itemMoved, this, &WorksetView::itemMoved);
    connect(&set_, &WorkingSet::cleared, this, &WorksetView::cleared);
    connect(&set_, &WorkingSet::settingsNotSaved, this, [this](const QString& path) {
        prompts_.message(PromptIcon::Critical, QStringLiteral("无法写入设置文件：%1").arg(path));
    });
    connect(&set_, &WorkingSet::lastItemRemoved, this, [this](int n) {
        list_.removeLastRow();
        strip_.removeLastThumbnail();
        // Resizing to n keeps elements 0 to n − 1, so the entry for slot n goes; std::max keeps
        // element 0 in place.
        awaited_.resize(std::max(1, n)); // a picture still coming for it is dropped
    });
    connect(&list_, &ListPanel::removeRequested, this, &WorksetView::removeItem);
    connect(&list_, &ListPanel::rowCtrlClicked, this, [this] { Q_EMIT editRequested(); });

    connect(&list_, &ListPanel::rowTickChanged, this,
            [this](int row, bool ticked) { set_.setTicked(row + 1, ticked); });
    connect(&list_, &ListPanel::filesDropped, this, &WorksetView::dropOnList);
    connect(&list_, &ListPanel::arrowPressed, this, &WorksetView::stepSelection);
    connect(&list_, &ListPanel::moveKeyPressed, this, &WorksetView::moveSelected);

    connect(&strip_, &ThumbnailStrip::pageRequested, this, &WorksetView::pageThumbnails);
    connect(&strip_, &ThumbnailStrip::thumbnailPressed, this, &WorksetView::thumbnailPressed);
    connect(&strip_, &ThumbnailStrip::thumbnailDoubleClicked, this, &WorksetView::thumbnailDoubleClicked);
    connect(&strip_, &ThumbnailStrip::filesDropped, this,
            [this](int n, const QStringList& files) { replaceByDrop(n, files.front()); });

    connect(&reorder, &ReorderButtons::pressed, this, &WorksetView::moveSelected);
    reorder.setToolTipSource([this](int button) { return moveToolTip(button); });
}

WorksetView::~WorksetView() = default;

// --- Following the working set ------------------------------------------------------------------

void WorksetView::itemAppended(int n) {
    const workset::Item& item = set_.item(n);
    list_.appendRow(item.rowText, item.ticked);
    strip_.appendThumbnail();
    // awaited_ grows so that index n exists. It never shrinks here, so existing entries are kept.
    awaited_.resize(std::max<std::size_t>(awaited_.size(), n + 1));
}

void WorksetView::itemChanged(int n) {
    // Numbers that have no list row are ignored.
    if (n < 1 || n > list_.rowCount())
        return;
    const workset::Item& item = set_.item(n);
    list_.setRow(n - 1, item.rowText, item.ticked);
}

void WorksetView::itemMoved(int from, int to) {
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    // Rows keep their places (and the selection its row): their texts and ticks follow the items.
    for (int n = low; n <= high; ++n)
        itemChanged(n);
    // The pictures move with their items (those still to be drawn too, undrawn); a thumbnail's
    // tool tip and raised look stay in place.
    QList<Canvas::Drawing> drawings;
    // Each thumbnail's drawing is taken out in order, with an empty drawing for a missing box. The
    // list move mirrors the set's move: from 2 to 5 with low 2, the drawing at index 0 goes to
    // index 3 and indexes 1 to 3 shift down one.
    for (int n = low; n <= high; ++n)
        drawings.append(thumbnail(n) ? thumbnail(n)->takeDrawing() : Canvas::Drawing());
    drawings.move(from - low, to - low);
    for (int n = low; n <= high; ++n) {
        if (Canvas* box = thumbnail(n))
            box->setDrawing(std::move(drawings[n - low]));
    }
    // A picture still coming goes where its item went.
    if (from >= 1 && to >= 1 && std::size_t(std::max(from, to)) < awaited_.size()) {
        AwaitedThumbnail moving = std::move(awaited_[from]);
        awaited_.erase(awaited_.begin() + from);
        awaited_.insert(awaited_.begin() + to, std::move(moving));
    }
}

void WorksetView::cleared() {
    list_.clearRows();
    strip_.removeThumbnails();
    // Only element 0 is left, so any picture that arrives afterwards finds no ticket.
    awaited_.assign(1, {});
}

// --- Selection ----------------------------------------------------------------------------------

void WorksetView::selectItem(int n) {
    list_.setCurrentRow(n - 1);
}

void WorksetView::showItem(int n) {
    // Selecting the row that is selected already changes nothing, so nothing would be drawn.
    if (list_.currentRow() == n - 1)
        Q_EMIT showSelectedRequested();
    else
        list_.setCurrentRow(n - 1);
}

void WorksetView::removeItem(int row) {
    const int n = row + 1;
    // Nothing is removed while the window is busy, or for a row outside the set.
    if (busy_.isBusy() || n < 1 || n > set_.count())
        return;
    if (set_.currentSongRow() == n)
        Q_EMIT stopSongRequested();
    {
        // The removal runs under suppression, so the shifting rows run no click handling.
        const workset::ListClickSuppression quiet(set_);
        set_.remove(n);
    }
    if (set_.isEmpty()) {
        Q_EMIT emptied();
        return;
    }
    // The item now at n took the removed item's place. When the last item went, std::min selects
    // the new last item: removing item 5 of 5 selects item 4.
    selectItemQuietly(std::min(n, set_.count()));
    Q_EMIT showSelectedRequested();
}

void WorksetView::selectItemQuietly(int n) {
    const workset::ListClickSuppression quiet(set_);
    list_.setCurrentRow(n - 1);
}

int WorksetView::selectedItem() const {
    // A current row of −1, meaning no selection, gives 0.
    return std::max(list_.currentRow() + 1, 0);
}

// --- Reordering ---------------------------------------------------------------------------------

QString WorksetView::moveToolTip(int button) const {
    static const std::array<QString, 4> actions = {
        QStringLiteral("上移至最前"), QStringLiteral("上移一个位置"), QStringLiteral("下移一个位置"),
        QStringLiteral("下移至最后")};
    // Out-of-range buttons are clamped to the nearest action.
    const QString& action = actions.at(std::clamp(button, 0, 3));
    const QString row = list_.currentRowText();
    // When no row text is selected, the tool tip is the action alone.
    return row.isEmpty() ? action : u"将" + row + action;
}

void WorksetView::moveSelected(int button) {
    const int s = list_.currentRow();
    if (s < 0) {
        prompts_.message(PromptIcon::Exclamation, QStringLiteral("还没有任何照片"), QStringLiteral("嘿嘿"));
        return;
    }
    // Items arriving from an album must keep the numbers they were given.
    if (loading_)
        return;
    WorkingSet& set = set_;
    const int n = s + 1;
    const int count = set.count();
    const bool up = button == 0 || button == 1;
    // Moving up needs s ≥ 1, and moving down needs s ≤ count − 2. With four items, row 3 (the
    // last) cannot go down.
    if ((up && s < 1) || (!up && s >= count - 1) || button < 0 || button > 3)
        return;
    const workset::ListClickSuppression quiet(set);
    switch (button) {
    case 0:
        // Each move function returns the item's new number, and the selection follows it.
        list_.setCurrentRow(set.moveToTop(n) - 1);
        strip_.layOutAfter(1);
        break;
    case 1:
        list_.setCurrentRow(set.moveUp(n) - 1);
        strip_.layOutAfter(2);
        break;
    case 2:
        list_.setCurrentRow(set.moveDown(n) - 1);
        strip_.layOutAfter(2);
        break;
    case 3:
        list_.setCurrentRow(set.moveToBottom(n) - 1);
        strip_.layOutFromEnd();
        break;
    }
}

// --- Events -------------------------------------------------------------------------------------

void WorksetView::stepSelection(int direction) {
    const int count = set_.count();
    const int selected = selectedItem();
    if (count == 0)
        return;
    // With no selection, ← jumps to the last item and → to item 1, since selected + 1 = 1. At
    // either end, nothing happens.
    if (direction < 0 && selected != 1)
        selectItem(selected == 0 ? count : selected - 1);
    else if (direction > 0 && selected != count)
        selectItem(selected + 1);
}

void WorksetView::thumbnailPressed(int n, Qt::KeyboardModifiers modifiers) {
    selectItem(n);
    if (modifiers & Qt::ControlModifier)
        Q_EMIT editRequested();
}

void WorksetView::thumbnailDoubleClicked(int n) {
    selectItem(n);
    const int selected = selectedItem();
    // The tick is toggled only when the click left an item selected.
    if (selected > 0)
        set_.setTicked(selected, !set_.item(selected).ticked);
}

} // namespace lyalbum::ui
