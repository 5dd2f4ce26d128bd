#pragma once
// The working set: the items the user gathered, in list order. An item's row text, tick, source
// and origin index live here; its three records ("P"n, "P"n"_SLT", "P"n"_Memo") live in the run
// section of the settings file, where other parts read them. Item n is always row n − 1 of the
// list and thumbnail n of the strip: views follow the signals, so every store moves together.

#include "AddablePaths.h"
#include "ItemText.h"

#include "core/shell/SettingsFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace lyalbum::workset {

struct Item {
    QString rowText;
    bool ticked = true;
    QString source;      // folder ending with "/", or album base ` album path
    int originIndex = 0; // the row index it had when it was added
};

enum class Record { Folder, Thumbnail, Note }; // "P"n, "P"n"_SLT", "P"n"_Memo"

class WorkingSet : public QObject {
    Q_OBJECT
public:
    WorkingSet(shell::SettingsFile& settings, QString runSection, QObject* parent = nullptr);

    int count() const { return static_cast<int>(items_.size()); }
    // The most items it takes (kMaxItems; tests set fewer). Adding stops there: the adders ask
    // roomLeft() first and say how many they added.
    int capacity() const { return capacity_; }
    void setCapacity(int most) { capacity_ = most; }
    int roomLeft() const { return std::max(capacity_ - count(), 0); }
    bool isEmpty() const { return items_.isEmpty(); }
    // n is 1-based; item 0 and numbers past the end read as an empty item.
    const Item& item(int n) const;
    // Every item's row text, in order (index 0 is item 1).
    QStringList rowTexts() const;
    QString itemName(int n) const { return itemNameOf(item(n).rowText); }
    ItemKind kind(int n) const { return kindOf(item(n).rowText); }
    bool isAlbumMember(int n) const { return isAlbumSource(item(n).source); }
    // A file on disk: its full path. An album member: empty.
    QString filePath(int n) const;
    std::optional<AlbumReference> albumReference(int n) const;
    int tickedCount() const;

    QString record(int n, Record which) const;
    void setRecord(int n, Record which, const QString& value);
    static QString recordKey(int n, Record which);

    // Appends an item (ticked as given) and returns its number. Records are the caller's.
    int append(Item item);
    void setRowText(int n, const QString& rowText);
    void setTicked(int n, bool ticked);
    void replace(int n, Item item); // a file dropped on a thumbnail takes the item's place

    // The four moves; each returns the item's new number, or n when the move is not possible.
    // Row text, tick, source, origin index and the three records move with the item, and
    // currentSongRow keeps pointing at the same song. When the records cannot be written nothing
    // moves, and settingsNotSaved tells why.
    int moveToTop(int n);
    int moveUp(int n);
    int moveDown(int n);
    int moveToBottom(int n);

    // Takes item n out of the working set (never from disk): the items after it move up with
    // their records, and currentSongRow keeps pointing at the same song (0 when it was n).
    void remove(int n);

    // Empties the list and currentSongRow. The run section is cleared by the caller (with the
    // rest of the run's clean-up).
    void clear();

    int currentSongRow() const { return currentSongRow_; }
    void setCurrentSongRow(int n) { currentSongRow_ = n; }

    // The size of the picture measured or drawn last (0 × 0 when it could not be read): photo row
    // texts and the zoom's actual-size state read it.
    QSize lastPictureSize() const { return lastPictureSize_; }
    void setLastPictureSize(QSize size) { lastPictureSize_ = size; }

    const QString& runSection() const { return runSection_; }
    shell::SettingsFile& settings() { return settings_; }

    // The item that now holds the item added with this origin index (row index at adding), 0 when
    // none does. Album member m of an album opened at base b is the item with origin b + m − 1,
    // wherever moves have taken it.
    int itemWithOrigin(int originIndex) const;

    // While set, the list's Click handling does nothing: bulk changes of rows and selections made
    // by code set it, because selecting a row runs the display at once.
    bool listClickSuppressed() const { return listClickSuppressed_; }
    void setListClickSuppressed(bool suppressed) { listClickSuppressed_ = suppressed; }

Q_SIGNALS:
    void itemAppended(int n);
    void itemChanged(int n);
    // The item at from is now at to; the items between shifted by one toward from.
    void itemMoved(int from, int to);
    // The last item, number n, is gone (a removal first moves the removed item to the end).
    void lastItemRemoved(int n);
    void cleared();
    // The settings file could not be written; what it holds and what this set shows still agree.
    void settingsNotSaved(const QString& path);

private:
    int move(int from, int to);
    void indexOrigins(int low, int high);

    shell::SettingsFile& settings_;
    QString runSection_;
    QList<Item> items_;
    int currentSongRow_ = 0;
    int capacity_ = kMaxItems;
    QSize lastPictureSize_{0, 0};
    QHash<int, int> itemOfOrigin_; // origin index -> item number
    bool listClickSuppressed_ = false;
};

// Sets the list-click suppression flag for a bulk change and clears it at the end, as every such
// change does (it is cleared, not restored: the flag is not nested).
class ListClickSuppression {
public:
    explicit ListClickSuppression(WorkingSet& set) : set_(set) { set_.setListClickSuppressed(true); }
    ~ListClickSuppression() { set_.setListClickSuppressed(false); }
    ListClickSuppression(const ListClickSuppression&) = delete;
    ListClickSuppression& operator=(const ListClickSuppression&) = delete;

private:
    WorkingSet& set_;
};

} // namespace lyalbum::workset
