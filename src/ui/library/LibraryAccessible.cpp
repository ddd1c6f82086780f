/*
 * Builds accessibility interfaces for three library widgets: the Add Songs sheet's list, sidebar
 * lists and the grid area. Any other object gets nullptr. GridAccessible exposes each tile as a
 * list item that is created on first request and cached in `m_tiles`. A tile's name, description
 * and bounds are closures that read the grid's model and layout each time, so they follow
 * scrolling and data changes without being rebuilt.
 */
#include "ui/library/LibraryAccessible.h"

#include "ui/eon/EonAccessibleElement.h"
#include "ui/eon/EonListAccessible.h"
#include "ui/library/AddSongsSheet.h"
#include "ui/library/AddSongsSheetListModel.h"
#include "ui/library/LibraryGridArea.h"
#include "ui/library/LibraryGridLayout.h"
#include "ui/library/LibraryGridModel.h"
#include "ui/library/SidebarListView.h"

#include <QAccessibleWidget>
#include <QListView>
#include <QScrollBar>

namespace kivo {

namespace {

class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(LibraryGridArea* grid)
        : QAccessibleWidget(grid, QAccessible::List)
    {
    }

    LibraryGridArea* grid() const { return static_cast<LibraryGridArea*>(widget()); }
    int count() const { return grid()->model().rowCount(); }

    // The child count follows the model's live row count, so it changes as rows come and go.
    int childCount() const override { return count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= count()) {
            return nullptr;
        }
        // Tiles are cached by index: a tile is built only the first time its index is asked for.
        return m_tiles.get(quint64(index), [this, index] { return makeTile(index); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const qint64 index = m_tiles.keyOf(child);
        // A cached tile whose index is no longer below the row count is reported as not a child.
        return index < count() ? int(index) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // This scans every tile in order and returns the first whose rect holds the point, after
        // mapping the global point into grid coordinates.
        for (int i = 0; i < count(); ++i) {
            if (tileRect(i).contains(grid()->mapFromGlobal(QPoint(x, y)))) {
                return child(i);
            }
        }
        return nullptr;
    }

private:
    QRect tileRect(int index) const
    {
        const QRectF tile = grid()->layout().tileRect(index);
        const QPoint origin = grid()->viewport()->geometry().topLeft();
        // The layout's rect is in content coordinates. It is moved by the viewport's offset inside
        // the grid and up by the vertical scroll value.
        return tile.translated(origin.x(), origin.y() - grid()->verticalScrollBar()->value())
            .toAlignedRect();
    }

    EonAccessibleElement* makeTile(int index) const
    {
        auto* tile = new EonAccessibleElement(
            grid(), const_cast<GridAccessible*>(this), QAccessible::ListItem);
        // A cached tile can outlive a shrinking model, so `exists` checks that its index is still
        // in range.
        tile->exists = [this, index] { return index < count(); };
        tile->name = [this, index] {
            return grid()->model().data(grid()->model().index(index)).toString();
        };
        tile->description = [this, index] {
            return grid()
                ->model()
                .data(grid()->model().index(index), LibraryGridModel::SubtitleRole)
                .toString();
        };
        tile->bounds = [this, index] { return tileRect(index); };
        return tile;
    }

    mutable EonAccessibleChildren m_tiles;
};

} // namespace

QAccessibleInterface* libraryAccessible(const QString&, QObject* object)
{
    // The Add Songs list: each row a check box, so that a screen reader says
    // "checked" or "not checked" with the song and when Space ticks it (Qt's
    // own list rows never carry the checkable state to the bus).
    if (auto* list = qobject_cast<QListView*>(object);
        list && qobject_cast<AddSongsSheet*>(list->parentWidget())) {
        // Only a QListView whose parent widget is an AddSongsSheet gets check-box rows.
        auto* rows = new EonListAccessible(list, QAccessible::CheckBox);
        rows->addStates = [](const QModelIndex& row, QAccessible::State& state) {
            state.checkable = true;
            state.checked = row.data(AddSongsSheetListModel::TickedRole).toBool();
        };
        // A press sets the opposite of the row's TickedRole through CheckStateRole on the list's
        // model, rather than toggling it directly.
        rows->press = [list](int row) {
            const QModelIndex index = list->model()->index(row, 0);
            list->model()->setData(index,
                index.data(AddSongsSheetListModel::TickedRole).toBool() ? Qt::Unchecked
                                                                        : Qt::Checked,
                Qt::CheckStateRole);
        };
        return rows;
    }
    // A sidebar row is focused only while its list has the focus; a press opens it.
    if (auto* sidebar = qobject_cast<SidebarListView*>(object)) {
        auto* list = new EonListAccessible(sidebar);
        // A press goes to `openRow` on the sidebar.
        list->press = [sidebar](int row) { sidebar->openRow(row); };
        return list;
    }
    if (auto* grid = qobject_cast<LibraryGridArea*>(object)) {
        return new GridAccessible(grid);
    }
    return nullptr;
}

} // namespace kivo
