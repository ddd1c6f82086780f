/*
 * Exposes the song table to screen readers. TableAccessible presents the view as a table whose
 * children are row elements, made on first request and cached by row position. Each row element
 * has a play button, one cell per shown column and an edit button. Every name, bound and state is
 * a lambda that reads the model and layout each time it is asked, so an element always answers for
 * the song now at its position. The notify functions post focus and selection events for rows.
 * songTableAccessible is the factory that maps the table, its body widget and its header to their
 * interfaces.
 */
#include "ui/songtable/TrackTableAccessible.h"

#include "platform/AccessibilityBusEvents.h"
#include "ui/eon/EonAccessibleElement.h"
#include "ui/songtable/NowPlayingIndicator.h"
#include "ui/songtable/TrackCellText.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackTableGeometry.h"
#include "ui/songtable/TrackTableHeaderAccessible.h"
#include "ui/songtable/TrackTableHeaderView.h"
#include "ui/songtable/TrackTableLayoutState.h"
#include "ui/songtable/TrackTableModel.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QScrollBar>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// A cell of a song's row, which a screen reader asks for its column's header.
class CellAccessible : public EonAccessibleElement, public QAccessibleTableCellInterface {
public:
    CellAccessible(QWidget* owner, QAccessibleInterface* row, QAccessibleInterface* table,
        int rowIndex, int position)
        : EonAccessibleElement(owner, row, QAccessible::Cell)
        , m_table(table)
        , m_row(rowIndex)
        , m_position(position)
    {
    }

    // The maker sets these; left empty, the cell reports itself unselected and without a header.
    std::function<bool()> selected;
    std::function<QAccessibleInterface*()> header;

    // Only the table-cell interface is answered here; other interface types go to the base
    // element.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return EonAccessibleElement::interface_cast(type);
    }

    bool isSelected() const override { return selected && selected(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* cell = header ? header() : nullptr;
        return cell ? QList<QAccessibleInterface*> { cell } : QList<QAccessibleInterface*> {};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // The position among the shown columns, not the column's id.
    int columnIndex() const override { return m_position; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return m_table; }

private:
    QAccessibleInterface* m_table;
    int m_row;
    int m_position;
};

// A row's children: the play button, one cell per shown column, the edit button.
// As a table, its columns are the shown columns and its rows the songs; a row
// is selected and unselected as a Ctrl-click would.
class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(TrackListTableView* view)
        : QAccessibleWidget(view, QAccessible::Table)
    {
    }

    TrackListTableView* view() const { return static_cast<TrackListTableView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    int rowCount() const override
    {
        // Without a model the table has no rows, so child and cellAt return nullptr.
        return view()->trackModel() ? view()->trackModel()->rowCount() : 0;
    }
    int columnCount() const override { return int(view()->layoutState().columns().size()); }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        QAccessibleInterface* rowElement = child(row);
        // Child 0 of a row is the play button, so column 0 is the row's child 1.
        return rowElement && column >= 0 && column < columnCount() ? rowElement->child(column + 1)
                                                                   : nullptr;
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override
    {
        const TrackTableColumnLayout& columns = view()->layoutState().columns();
        // A column outside the shown columns has an empty description.
        return column >= 0 && column < columns.size() ? title(columns[column].id) : QString();
    }
    QString rowDescription(int) const override { return {}; }

    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // Each row's state is read from the model, so this costs one lookup per row in the list.
        for (int row = 0; row < rowCount(); ++row) {
            if (isRowSelected(row)) {
                rows << row;
            }
        }
        return rows;
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    bool isRowSelected(int row) const override
    {
        if (row < 0 || row >= rowCount()) {
            return false;
        }
        const auto visual = TrackRowVisualState(dataOf(row, TrackTableModel::RowStateRole).toInt());
        // A row that is only active (the current song, unselected) does not count as selected.
        return visual == TrackRowVisualState::selected
            || visual == TrackRowVisualState::activeSelected;
    }
    bool selectRow(int row) override { return toggleRowTo(row, true); }
    bool unselectRow(int row) override { return toggleRowTo(row, false); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows()) {
            for (int column = 0; column < columnCount(); ++column) {
                cells << cellAt(row, column);
            }
        }
        return cells;
    }
    // Every selected row contributes one cell per shown column.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    // Columns are not selected in this table.
    QList<int> selectedColumns() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    bool isColumnSelected(int) const override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows are positions: after a re-sort or a new list a position shows
    // another song, so its objects go and new ones are made when asked. A
    // screen reader keeps what it read of an object (its name above all)
    // until that object says it changed; a new object is read afresh.
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // Plain data changes keep the objects, whose lambdas read fresh values. Any other change
        // swaps in an empty cache, so later queries build new row objects.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
            m_rows = std::make_unique<EonAccessibleChildren>();
        }
    }

    // The songs alone: the header row is the table's sibling.
    int childCount() const override { return rowCount(); }

    QAccessibleInterface* child(int row) const override
    {
        if (row < 0 || row >= rowCount()) {
            return nullptr;
        }
        // The first request for a row builds it; later requests return the same object until
        // modelChange replaces the cache.
        return m_rows->get(quint64(row), [this, row] { return makeRow(row); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const qint64 row = m_rows->keyOf(child);
        // A cached object for a row beyond the current row count has no index.
        return row >= 0 && row < rowCount() ? int(row) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = view()->mapFromGlobal(QPoint(x, y));
        // The header row is the table's sibling, so points over it are not this table's children.
        if (view()->headerView()->geometry().contains(local)) {
            return nullptr;
        }
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFrom(view(), local));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    bool toggleRowTo(int row, bool selected)
    {
        // Without an onSelect callback a row cannot be selected or unselected, and the call
        // reports failure.
        if (row < 0 || row >= rowCount() || !view()->callbacks().onSelect) {
            return false;
        }
        // The callback is called only when the state differs, since a Ctrl-click on a row already
        // in the wanted state would flip it back.
        if (isRowSelected(row) != selected) {
            view()->callbacks().onSelect(row, Qt::ControlModifier);
        }
        // The result reports whether the row now has the wanted state, read back from the model
        // after the callback.
        return isRowSelected(row) == selected;
    }

    // Where rows can be seen: a row scrolled away is off screen.
    QRect rowArea() const { return view()->viewport()->geometry(); }

    // A row's band in the view's coordinates, over the whole content width.
    QRect rowRect(int row) const
    {
        // visualRect is in viewport coordinates; adding the viewport's origin puts the band in the
        // view's coordinates.
        const QModelIndex index = view()->trackModel()->index(row, 0);
        const QRect band = view()->visualRect(index);
        const QPoint origin = view()->viewport()->geometry().topLeft();
        // The band starts at the content's left edge, moved left by the horizontal scroll, and
        // spans the full content width, so it can reach past the viewport.
        return QRect(origin.x() - view()->horizontalScrollBar()->value(), origin.y() + band.y(),
            int(view()->contentWidth()), band.height());
    }

    QRect cellRect(int row, const QRectF& content) const
    {
        const QRect band = rowRect(row);
        // The content rectangle only supplies the horizontal extent; the height is always the
        // whole row band.
        return QRectF(band.x() + content.x(), band.y(), content.width(), band.height())
            .toAlignedRect();
    }

    QString titleOf(int row) const { return view()->trackModel()->track(row).title; }
    // What a row says: every shown column's text, in the columns' order;
    // the dash of a missing value is left unsaid.
    QString rowText(int row) const
    {
        QStringList texts;
        for (const TrackTableColumnConfiguration& column : view()->layoutState().columns()) {
            const QString text = dataOf(row, Qt::DisplayRole, column.id).toString();
            // For example, a title "Song", a missing artist shown as the dash, and album "X" are
            // read as "Song, X".
            if (!text.isEmpty() && text != missingValueText) {
                texts << text;
            }
        }
        return texts.join(u", "_s);
    }
    // The default column is title; the row-state and playing roles are read from that column.
    QVariant dataOf(int row, int role, TrackTableColumnID column = TrackTableColumnID::title) const
    {
        TrackTableModel* model = view()->trackModel();
        return model->data(model->index(row, int(column)), role);
    }
    bool isActive(int row) const
    {
        const auto state = TrackRowVisualState(dataOf(row, TrackTableModel::RowStateRole).toInt());
        return state == TrackRowVisualState::active || state == TrackRowVisualState::activeSelected;
    }

    EonAccessibleElement* makeRow(int row) const
    {
        TrackListTableView* table = view();
        auto* self = const_cast<TableAccessible*>(this);
        auto* element = new EonAccessibleElement(table, self, QAccessible::Row);
        // Each lambda captures a row position, not a song, so the element answers for whichever
        // song is now at that row and stops existing once the list is shorter.
        element->exists = [this, row] { return row < rowCount(); };
        element->name = [this, row] { return rowText(row); };
        element->bounds = [this, row] { return rowRect(row); };
        element->visibleArea = [this] { return rowArea(); };
        element->states = [this, row] {
            QAccessible::State state;
            state.selectable = true;
            state.selected = isRowSelected(row);
            // The keys' row: the one the table's focus event names.
            state.focusable = true;
            // Focused only while the view has focus and its current index is this row, the same
            // row notifySongTableFocus names.
            state.focused = view()->hasFocus() && view()->currentIndex().row() == row;
            return state;
        };
        const auto columnCount = [this] { return int(view()->layoutState().columns().size()); };
        // With 4 shown columns a row has 6 children: 0 the play button, 1 to 4 the cells, 5 the
        // edit button.
        element->countChildren = [columnCount] { return columnCount() + 2; };
        element->makeChild = [this, element, row, columnCount](int index) {
            // Cells are keyed by position; each asks the layout for its column.
            const bool last = index == columnCount() + 1;
            // The edit button is cached under a fixed key rather than its index, since its index
            // moves whenever the number of columns changes.
            const quint64 key = last ? 10000 : quint64(index);
            return element->children.get(key, [this, element, row, index, last] {
                if (index == 0 || last) {
                    return makeButton(element, row, last);
                }
                // Child index 1 is column position 0.
                return makeCell(element, row, index - 1);
            });
        };
        return element;
    }

    EonAccessibleElement* makeButton(EonAccessibleElement* rowElement, int row, bool edit) const
    {
        TrackListTableView* table = view();
        auto* button = new EonAccessibleElement(table, rowElement, QAccessible::Button);
        button->exists = [this, row] { return row < rowCount(); };
        button->visibleArea = [this] { return rowArea(); };
        if (edit) {
            button->name = [this, row] { return u"Edit "_s + titleOf(row); };
            // Without an onEdit callback pressing does nothing; the play button does the same for
            // onTogglePlayback.
            button->press = [table, row] {
                if (table->callbacks().onEdit) {
                    table->callbacks().onEdit(row);
                }
            };
        } else {
            // The name is rebuilt on each query, so it switches between Play and Pause as the
            // row's playing role changes.
            button->name = [this, row] {
                const bool playing = dataOf(row, TrackTableModel::IsPlayingRole).toBool();
                return (playing ? u"Pause "_s : u"Play "_s) + titleOf(row);
            };
            button->press = [table, row] {
                if (table->callbacks().onTogglePlayback) {
                    table->callbacks().onTogglePlayback(row);
                }
            };
        }
        button->bounds = [this, row, edit] {
            // Both buttons are placed with the fixed row height, the edit button at the trailing
            // edge of the content width.
            const double height = TrackTableGeometry::rowHeight;
            return cellRect(row,
                edit ? TrackTableGeometry::trailingCell(view()->contentWidth(), height)
                     : TrackTableGeometry::leadingCell(height));
        };
        return button;
    }

    EonAccessibleElement* makeCell(EonAccessibleElement* rowElement, int row, int position) const
    {
        TrackListTableView* table = view();
        auto* cell = new CellAccessible(
            table, rowElement, const_cast<TableAccessible*>(this), row, position);
        cell->selected = [this, row] { return isRowSelected(row); };
        // The header's sort button of the column: its cells go grip, sort, resize.
        cell->header = [table, position] {
            QAccessibleInterface* header
                = QAccessible::queryAccessibleInterface(table->headerView());
            // Each header column has three children, grip, sort and resize, in that order, so
            // position 2 maps to the sort button at child 7.
            return header ? header->child(position * 3 + 1) : nullptr;
        };
        const auto column = [this, position] {
            const TrackTableColumnLayout& columns = view()->layoutState().columns();
            // The column id is looked up on each query, and none when the position is beyond the
            // shown columns; exists then turns false.
            return position < columns.size() ? std::optional(columns[position].id) : std::nullopt;
        };
        cell->exists = [this, row, column] { return row < rowCount() && column(); };
        cell->visibleArea = [this] { return rowArea(); };
        cell->name
            = [this, row, column] { return dataOf(row, Qt::DisplayRole, *column()).toString(); };
        cell->description = [column] { return title(*column()); };
        cell->bounds = [this, row, position] {
            const QList<QRectF> frames
                = TrackTableGeometry::columnFrames(view()->layoutState().columns(), 1);
            // A position with no frame gives an empty rectangle.
            return cellRect(row, frames.value(position));
        };
        // The current song's title carries the now-playing mark.
        const auto marked = [this, row, column] {
            // Marked when this is the title column and the row is active, whether selected or not.
            return column() == TrackTableColumnID::title && isActive(row);
        };
        cell->countChildren = [marked] { return marked() ? 1 : 0; };
        cell->makeChild = [this, cell, row, marked](int) {
            return cell->children.get(0, [this, cell, row, marked] {
                auto* mark = new EonAccessibleElement(view(), cell, QAccessible::Animation);
                mark->exists = [this, row, marked] { return row < rowCount() && marked(); };
                mark->visibleArea = [this] { return rowArea(); };
                mark->name = [this, row] {
                    return NowPlayingIndicator::accessibilityLabel(
                        dataOf(row, TrackTableModel::IsPlayingRole).toBool());
                };
                // The mark sits at the cell's left edge, vertically centred, in the owner widget's
                // coordinates.
                mark->bounds = [cell] {
                    const QRect box = cell->rect();
                    const QPoint topLeft = cell->owner()->mapFromGlobal(box.topLeft());
                    return QRect(topLeft.x(), topLeft.y() + (box.height() - 12) / 2,
                        int(NowPlayingIndicator::width), int(NowPlayingIndicator::height));
                };
                return mark;
            });
        };
        return cell;
    }

    std::unique_ptr<EonAccessibleChildren> m_rows = std::make_unique<EonAccessibleChildren>();
};

} // namespace

void notifySongTableFocus(TrackListTableView* table, int row)
{
    // The child index is the row, matching TableAccessible::child; nothing is sent while no
    // assistive client is active or for a row outside the list.
    if (QAccessible::isActive() && row >= 0 && row < table->trackModel()->rowCount()) {
        QAccessibleEvent event(table, QAccessible::Focus);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void notifySongTableSelection(TrackListTableView* table, int left, int row)
{
    if (!QAccessible::isActive()) {
        return;
    }
    // Each row says whether it is selected now; the bridge sends its state.
    const int rows = table->trackModel()->rowCount();
    // For example, left 3 and row 5 send events for rows 3 and 5, while left 5 and row 5 send only
    // one, for row 5.
    for (const int each : { left != row ? left : -1, row }) {
        if (each >= 0 && each < rows) {
            QAccessibleEvent selection(table, QAccessible::Selection);
            selection.setChild(each);
            QAccessible::updateAccessibility(&selection);
        }
    }
    // Newer bridges carry this as the table's selection-changed; this one
    // drops it, so it goes on the bus directly.
    QAccessibleEvent within(table, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
    AccessibilityBusEvents::sendSelectionChanged(QAccessible::queryAccessibleInterface(table));
}

QAccessibleInterface* songTableAccessible(const QString&, QObject* object)
{
    // The table itself becomes a TableAccessible.
    if (auto* table = qobject_cast<TrackListTableView*>(object)) {
        return new TableAccessible(table);
    }
    // Any widget whose direct child is a song table is treated as that table's body.
    if (auto* body = qobject_cast<QWidget*>(object)) {
        if (auto* table
            = body->findChild<TrackListTableView*>(QString(), Qt::FindDirectChildrenOnly)) {
            return songTableBodyAccessible(body, table);
        }
    }
    if (auto* header = qobject_cast<TrackTableHeaderView*>(object)) {
        // A header belongs to the song table only when its parent widget is one; other headers
        // fall through.
        if (qobject_cast<TrackListTableView*>(header->parentWidget())) {
            return songTableHeaderAccessible(header);
        }
    }
    // Returning nullptr leaves the object to Qt's other accessibility factories.
    return nullptr;
}

} // namespace kivo
