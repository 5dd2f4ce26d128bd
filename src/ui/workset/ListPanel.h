#pragma once
// The list column PicK_LST: the list of items List_LST (one row per item of the working set, with
// its tick) on the list's pink, and room below it for the player panel. It reports what the user
// did in the list; the working-set view decides what that means.

#include "ui/common/Canvas.h"

#include <QStringList>

class QAction;
class QListWidget;
class QMenu;

namespace lyalbum::ui {

class ListPanel : public Canvas {
    Q_OBJECT
public:
    explicit ListPanel(QWidget* parent = nullptr);

    // Rows, 0-based.
    int rowCount() const;
    QString rowText(int row) const;
    bool rowTicked(int row) const;
    bool anyRowTicked() const;
    // The selected row, −1 when none.
    int currentRow() const;
    // The text of the selected row, empty when none is selected.
    QString currentRowText() const;
    // Selecting a row, by the user or here, reports currentRowChanged.
    void setCurrentRow(int row);

    // The rows follow the working set: these never report a tick change.
    void appendRow(const QString& text, bool ticked);
    void setRow(int row, const QString& text, bool ticked);
    void clearRows();
    void removeLastRow();

    // Where the list lies in the panel (pixels).
    void placeList(const QRect& area);
    void setListToolTip(const QString& text);
    // The keys typed in the list go to watcher first (the picture's keys work from the list).
    void watchListKeys(QObject* watcher);
    bool isList(const QObject* object) const;
    // The list itself, where the keyboard's focus stops.
    QWidget& listWidget() const;

Q_SIGNALS:
    void currentRowChanged(int row);
    // The user turned a row's tick over.
    void rowTickChanged(int row, bool ticked);
    void rowDoubleClicked(int row);
    // Ctrl + click on a row: the row is selected (and shown) first.
    void rowCtrlClicked(int row);
    // Files dropped on the list, in order.
    void filesDropped(const QStringList& paths);
    // ← and → in the list, without modifiers: −1 or +1.
    void arrowPressed(int direction);
    // Alt+Home, Alt+↑, Alt+↓, Alt+End in the list: the reorder button 0 … 3 it stands for.
    void moveKeyPressed(int button);
    void pointerMovedOverList();
    // Delete on a selected row, or "从清单中移除" in the list's context menu.
    void removeRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* List_LST = nullptr;
    QMenu* rowMenu_ = nullptr;
    QAction* mRemoveRow = nullptr; // "从清单中移除"
    bool updating_ = false;        // rows set here are not the user's ticks
};

} // namespace lyalbum::ui
