/*
 * Builds what assistive technology sees of the song table's painted header row, and splices it
 * into the widget that holds the table. HeaderAccessible is a Row whose children are three
 * elements per shown column (grip, sort button, resize handle), then the restore button while the
 * header shows it, then the column-menu button. Each element is fetched from m_children by a key
 * derived from its column's id, and make builds it only when missing, so a column keeps its
 * element when it moves. Bounds are recomputed from the current layout through TrackTableGeometry.
 * SongTableBodyAccessible puts the header at the table's index and shifts the table and later
 * siblings down by one.
 */
#include "ui/songtable/TrackTableHeaderAccessible.h"

#include "platform/AccessibilityBusEvents.h"
#include "ui/eon/EonAccessibleElement.h"
#include "ui/songtable/TrackListTableView.h"
#include "ui/songtable/TrackTableGeometry.h"
#include "ui/songtable/TrackTableHeaderKeys.h"
#include "ui/songtable/TrackTableHeaderView.h"
#include "ui/songtable/TrackTableLayoutState.h"

#include <QAccessibleWidget>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// The header cell's parts, as the header paints them.
enum HeaderPart : quint64 { grip, sortButton, resizeHandle };
// Column parts take the keys id * 3 + part (id 4's sort button is 13), so these two keys lie past
// the column keys for ids below 333.
constexpr quint64 restoreKey = 1000;
constexpr quint64 menuKey = 1001;
// The same width as the 5-point handle the header cell paints.
constexpr double handleWidth = 5;

// Returns nullopt when the column is not among the shown ones.
std::optional<qsizetype> positionOf(const TrackTableColumnLayout& columns, TrackTableColumnID id)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

class HeaderAccessible : public QAccessibleWidget {
public:
    explicit HeaderAccessible(TrackTableHeaderView* header)
        : QAccessibleWidget(header, QAccessible::Row)
    {
    }

    TrackTableHeaderView* header() const { return static_cast<TrackTableHeaderView*>(widget()); }

    // Beside the table, in the table's parent (SongTableBodyAccessible).
    QAccessibleInterface* parent() const override
    {
        // The header's parent widget is the table, and the table's parent holds both of them.
        // Reporting that body as the parent places the header beside the table instead of among
        // its songs.
        QWidget* body = header()->parentWidget()->parentWidget();
        return body ? QAccessible::queryAccessibleInterface(body) : QAccessibleWidget::parent();
    }

    const TrackTableColumnLayout& columns() const
    {
        return static_cast<const TrackListTableView*>(header()->parentWidget())
            ->layoutState()
            .columns();
    }

    int childCount() const override
    {
        // Three parts per column plus the menu button, plus the restore button while it shows: 4
        // columns give 13 children, or 14 with restore.
        return int(columns().size() * 3) + (header()->showsRestoreButton() ? 2 : 1);
    }

    QAccessibleInterface* child(int index) const override
    {
        const int count = childCount();
        if (index < 0 || index >= count) {
            return nullptr;
        }
        // The menu button is always last and the restore button comes just before it. Lower
        // indices map to column index / 3 and part index % 3, so index 7 is the third column's
        // sort button.
        if (index == count - 1) {
            return element(menuKey);
        }
        if (index == count - 2 && header()->showsRestoreButton()) {
            return element(restoreKey);
        }
        const auto id = quint64(columns()[index / 3].id);
        return element(id * 3 + quint64(index % 3));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Relies on element returning the same interface for the same key each time; the search is
        // linear in the child count.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* candidate = child(i);
            // Where neighbouring rectangles touch after rounding outward, the earlier child wins.
            if (candidate->rect().contains(x, y)) {
                return candidate;
            }
        }
        return nullptr;
    }

private:
    // A rectangle of the content (before scrolling) in the header's coordinates.
    QRect fromContent(const QRectF& content) const
    {
        // Shifts by the viewport's place in the header, minus the header's offset. Content x 100,
        // with the viewport at x 0 and an offset of 30, lands at x 70; toAlignedRect rounds
        // outward.
        const QPoint origin = header()->viewport()->geometry().topLeft();
        return content.translated(origin.x() - header()->offset(), origin.y()).toAlignedRect();
    }

    QAccessibleInterface* element(quint64 key) const
    {
        return m_children.get(key, [this, key] { return make(key); });
    }

    EonAccessibleElement* make(quint64 key) const
    {
        TrackTableHeaderView* view = header();
        if (key == restoreKey || key == menuKey) {
            const bool restore = key == restoreKey;
            // const_cast because make is reached from the const overrides; the element's parent
            // interface is this header row.
            auto* button = new EonAccessibleElement(view, const_cast<HeaderAccessible*>(this),
                restore ? QAccessible::Button : QAccessible::ButtonMenu);
            button->name = [restore] {
                return restore ? u"Restore Default Column Layout"_s : u"Customize Song Columns"_s;
            };
            button->description = [restore] {
                return restore ? u"Restore default song-column layout"_s
                               : u"Show, hide, and restore song columns"_s;
            };
            button->bounds = [this, restore] {
                const TrackTableHeaderView* v = header();
                return fromContent(restore ? v->restoreButtonRect() : v->menuButtonRect());
            };
            if (restore) {
                // The restore button exists only while the header shows it, as childCount counts
                // it.
                button->exists = [view] { return view->showsRestoreButton(); };
                button->press = [view] { view->restoreDefaultLayout(); };
            } else {
                // The menu pops up 2 pixels below the button's bottom-left corner, in global
                // coordinates, and deletes itself when closed.
                button->press = [this, view] {
                    QMenu* menu = view->buildColumnMenu(view);
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    menu->popup(view->mapToGlobal(
                        fromContent(view->menuButtonRect()).bottomLeft() + QPoint(0, 2)));
                };
            }
            return button;
        }
        // Decodes the key: key 13 is column id 4, part 1, the sort button.
        const auto id = TrackTableColumnID(key / 3);
        const auto part = HeaderPart(key % 3);
        const QAccessible::Role role
            = part == sortButton ? QAccessible::ColumnHeader : QAccessible::Grip;
        auto* element = new EonAccessibleElement(view, const_cast<HeaderAccessible*>(this), role);
        // The element outlives its column's hiding; exists then reports false.
        element->exists = [this, id] { return positionOf(columns(), id).has_value(); };
        element->bounds = [this, id, part] {
            const TrackTableColumnLayout& shown = columns();
            // A column not shown falls back to position 0 for its bounds.
            const qsizetype at = positionOf(shown, id).value_or(0);
            const QRectF frame
                = TrackTableGeometry::columnFrames(shown, TrackTableGeometry::headerRowHeight)[at];
            // The same grip widths as TrackTableColumnHeaderView::gripWidth, so these bounds match
            // the painted cell.
            const double gripWidth = shown[at].isCollapsed ? 14 : 18;
            switch (part) {
            case grip:
                // The grip is the frame's first gripWidth points, the sort button runs from the
                // grip to the handle, and the handle is the last 5 points: a 100-wide expanded
                // column splits into 18, 77 and 5.
                return fromContent(frame.adjusted(0, 0, gripWidth - frame.width(), 0));
            case sortButton:
                return fromContent(frame.adjusted(gripWidth, 0, -handleWidth, 0));
            case resizeHandle:
                break;
            }
            return fromContent(frame.adjusted(frame.width() - handleWidth, 0, 0, 0));
        };
        // The cell's help, as its tooltip gives it over the grip and the title.
        element->description = [] { return u"Drag to reorder. Drag the right edge to resize."_s; };
        switch (part) {
        case grip:
            element->name = [id] { return u"Move "_s + title(id) + u" column"_s; };
            break;
        case sortButton:
            element->name = [id] { return u"Sort by "_s + title(id); };
            element->value = [view, id] {
                const TrackSortOrder& order = view->sortOrder();
                if (order.field != sortField(id)) {
                    return u"Not selected"_s;
                }
                return order.ascending ? u"Ascending"_s : u"Descending"_s;
            };
            // The AT-SPI bridge drops value texts: a screen reader hears the
            // sort state first in the description, then the header's keys.
            element->description = [this, view, id] {
                const TrackSortOrder& order = view->sortOrder();
                const QString state = order.field != sortField(id) ? u"Not selected"_s
                    : order.ascending                              ? u"Ascending"_s
                                                                   : u"Descending"_s;
                // Where it stands and how wide, which its keys change.
                const TrackTableColumnLayout& shown = columns();
                const qsizetype at = positionOf(shown, id).value_or(0);
                // For example, "Ascending. Column 2 of 5, width 120. " followed by the keys' help.
                return state
                    + u". Column %1 of %2, width %3. "_s.arg(at + 1)
                          .arg(shown.size())
                          .arg(qRound(shown.value(at).width))
                    + TrackTableHeaderKeys::keysHelp;
            };
            // The keys' column header has the focus while the header row has it.
            element->states = [view, id] {
                QAccessible::State state;
                state.focusable = true;
                // Focused only while the header widget has focus and its keys are on this column.
                state.focused = view->hasFocus() && view->focusedColumn() == id;
                return state;
            };
            element->press = [view, id] {
                // Emits the order a click on this header would give; whoever handles sortRequested
                // applies it.
                Q_EMIT view->sortRequested(sortOrderAfterHeaderClick(id, view->sortOrder()));
            };
            break;
        case resizeHandle:
            element->name = [id] { return u"Resize "_s + title(id) + u" column"_s; };
            element->description = [] { return u"Drag to resize. Double-click to reset width."_s; };
            break;
        }
        return element;
    }

    mutable EonAccessibleChildren m_children;
};

// The widget that holds the song table: its children with the table's header
// row just before the table.
class SongTableBodyAccessible : public QAccessibleWidget {
public:
    SongTableBodyAccessible(QWidget* body, TrackListTableView* table)
        : QAccessibleWidget(body)
        , m_table(table)
    {
    }

    // One more child than the widget has, while the table's header has an interface.
    int childCount() const override { return QAccessibleWidget::childCount() + (header() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        // With the table at index 2, index 2 is the header, index 3 is the table, and index 1
        // stays 1.
        const int at = headerIndex();
        if (at < 0) {
            return QAccessibleWidget::child(index);
        }
        if (index == at) {
            return header();
        }
        return QAccessibleWidget::child(index > at ? index - 1 : index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int at = headerIndex();
        if (at >= 0 && child == header()) {
            return at;
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        // Children at or after the table's own index move down one, past the header.
        return at >= 0 && index >= at ? index + 1 : index;
    }

private:
    QAccessibleInterface* header() const
    {
        return m_table ? QAccessible::queryAccessibleInterface(m_table->headerView()) : nullptr;
    }
    // The table's own place, which the header takes.
    int headerIndex() const
    {
        QAccessibleInterface* table
            = m_table ? QAccessible::queryAccessibleInterface(m_table.data()) : nullptr;
        // Returns -1 when either interface is missing; the body then reports its widget children
        // unchanged.
        return table && header() ? QAccessibleWidget::indexOfChild(table) : -1;
    }

    // A QPointer, so it goes null once the table is destroyed, and the header then drops out of
    // the children.
    QPointer<TrackListTableView> m_table;
};

} // namespace

QAccessibleInterface* songTableHeaderAccessible(TrackTableHeaderView* header)
{
    return new HeaderAccessible(header);
}

QAccessibleInterface* songTableBodyAccessible(QWidget* body, TrackListTableView* table)
{
    return new SongTableBodyAccessible(body, table);
}

void notifyFocusedColumnDescription(TrackTableHeaderView* header, int position)
{
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(header);
    // position * 3 + 1 is the sort button of the column at that position, whose description
    // carries the sort state, place and width.
    AccessibilityBusEvents::sendDescriptionChanged(row ? row->child(position * 3 + 1) : nullptr);
}

} // namespace kivo
