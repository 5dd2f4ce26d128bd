/*
 * Keeps items in a list numbered from 1, with a hash from origin index to current number, and
 * stores each item's three records in the settings file under keys built from its number. Since
 * records are keyed by position, a move rewrites the records of every item between the two places
 * in one batch, and the list follows only when that batch commits. A removal moves the item to the
 * end, blanks the last number's records and drops the last item.
 */
#include "WorkingSet.h"

#include <array>

namespace lyalbum::workset {
namespace {

// Same order as the three slots of each array built in move().
constexpr std::array kRecords{Record::Folder, Record::Thumbnail, Record::Note};

} // namespace

WorkingSet::WorkingSet(shell::SettingsFile& settings, QString runSection, QObject* parent)
    : QObject(parent), settings_(settings), runSection_(std::move(runSection)) {}

const Item& WorkingSet::item(int n) const {
    // A shared empty item for numbers out of range, so callers read fields without checking.
    static const Item none;
    return n >= 1 && n <= count() ? items_[n - 1] : none;
}

QStringList WorkingSet::rowTexts() const {
    QStringList rows;
    rows.reserve(count());
    for (const Item& item : items_)
        rows << item.rowText;
    return rows;
}

QString WorkingSet::filePath(int n) const {
    const Item& it = item(n);
    return isAlbumSource(it.source) ? QString() : it.source + itemNameOf(it.rowText);
}

std::optional<AlbumReference> WorkingSet::albumReference(int n) const {
    return albumReferenceOf(item(n).source, item(n).originIndex);
}

int WorkingSet::tickedCount() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.ticked; }));
}

QString WorkingSet::recordKey(int n, Record which) {
    switch (which) {
    case Record::Folder:
        return QStringLiteral("P%1").arg(n);
    case Record::Thumbnail:
        return QStringLiteral("P%1_SLT").arg(n);
    case Record::Note:
        break;
    }
    return QStringLiteral("P%1_Memo").arg(n);
}

QString WorkingSet::record(int n, Record which) const {
    return settings_.read(runSection_, recordKey(n, which));
}

void WorkingSet::setRecord(int n, Record which, const QString& value) {
    settings_.write(runSection_, recordKey(n, which), value);
}

int WorkingSet::itemWithOrigin(int originIndex) const {
    return itemOfOrigin_.value(originIndex, 0);
}

void WorkingSet::indexOrigins(int low, int high) {
    // A later insertion overwrites an earlier one for the same origin, so a repeated origin maps
    // to the item indexed last.
    for (int n = low; n <= high; ++n)
        itemOfOrigin_.insert(items_[n - 1].originIndex, n);
}

int WorkingSet::append(Item item) {
    items_.append(std::move(item));
    indexOrigins(count(), count());
    Q_EMIT itemAppended(count());
    return count();
}

void WorkingSet::setRowText(int n, const QString& rowText) {
    if (n < 1 || n > count())
        return;
    items_[n - 1].rowText = rowText;
    Q_EMIT itemChanged(n);
}

void WorkingSet::setTicked(int n, bool ticked) {
    if (n < 1 || n > count() || items_[n - 1].ticked == ticked)
        return;
    items_[n - 1].ticked = ticked;
    Q_EMIT itemChanged(n);
}

void WorkingSet::replace(int n, Item item) {
    if (n < 1 || n > count())
        return;
    // Drops the mapping only while it still names this item, so an origin now held by another item
    // keeps its entry.
    if (itemOfOrigin_.value(items_[n - 1].originIndex) == n)
        itemOfOrigin_.remove(items_[n - 1].originIndex);
    items_[n - 1] = std::move(item);
    indexOrigins(n, n);
    Q_EMIT itemChanged(n);
}

int WorkingSet::move(int from, int to) {
    if (from < 1 || from > count() || to < 1 || to > count() || from == to)
        return from;
    shell::SettingsFile::Batch batch(settings_);
    // The records of every item between the two places shift with their items.
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    QList<std::array<QString, 3>> records;
    // All records are read before any is written, because each write overwrites a key that another
    // item's record is read from.
    for (int n = low; n <= high; ++n)
        records.append({record(n, Record::Folder), record(n, Record::Thumbnail), record(n, Record::Note)});
    // Moving 2 to 5 puts item 2's records at number 5, and those of 3, 4 and 5 each move up one
    // number.
    records.move(from - low, to - low);
    for (int n = low; n <= high; ++n) {
        for (size_t r = 0; r < kRecords.size(); ++r)
            setRecord(n, kRecords[r], records[n - low][r]);
    }
    if (!batch.commit()) {
        // The records stayed where they were, so the items stay too.
        Q_EMIT settingsNotSaved(settings_.path());
        return from;
    }
    items_.move(from - 1, to - 1);
    indexOrigins(low, high);
    // With currentSongRow 4, a move from 2 to 5 makes it 3, following the song that shifted up.
    if (currentSongRow_ == from)
        currentSongRow_ = to;
    else if (from < to && currentSongRow_ > from && currentSongRow_ <= to)
        --currentSongRow_;
    else if (to < from && currentSongRow_ >= to && currentSongRow_ < from)
        ++currentSongRow_;
    Q_EMIT itemMoved(from, to);
    return to;
}

int WorkingSet::moveToTop(int n) {
    return move(n, 1);
}
int WorkingSet::moveUp(int n) {
    return move(n, n - 1);
}
int WorkingSet::moveDown(int n) {
    return move(n, n + 1);
}
int WorkingSet::moveToBottom(int n) {
    return move(n, count());
}

void WorkingSet::remove(int n) {
    if (n < 1 || n > count())
        return;
    const shell::SettingsFile::Batch batch(settings_);
    move(n, count());
    const int last = count();
    // After the move the item is last, so these keys belong to no remaining item once it is
    // dropped.
    for (const Record which : kRecords)
        setRecord(last, which, QString());
    if (itemOfOrigin_.value(items_.last().originIndex) == last)
        itemOfOrigin_.remove(items_.last().originIndex);
    items_.removeLast();
    // The move carried currentSongRow along, so it equals last only when the removed item was the
    // current song.
    if (currentSongRow_ == last)
        currentSongRow_ = 0;
    Q_EMIT lastItemRemoved(last);
}

void WorkingSet::clear() {
    items_.clear();
    itemOfOrigin_.clear();
    currentSongRow_ = 0;
    Q_EMIT cleared();
}

} // namespace lyalbum::workset
