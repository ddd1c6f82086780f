/*
 * Places queue rows by arithmetic on the model's section counts instead of measuring each row.
 * Every song row is songRowHeight tall, and a section's first row also carries a
 * sectionTitleHeight band above its song. rowTop and rowAtY convert between row numbers and
 * heights in the whole list. visualRect, indexAt, scrollTo, paintEvent, moveCursor and
 * setSelection build on them, shifting by the scroll bar's value. updateGeometries sets the scroll
 * range from the last row's bottom and, like scrolling, calls the shownRowsMayChange callback;
 * most methods show no rows unless the view's model is the QueueListModel given at construction.
 */
#include "ui/player/QueueRowsView.h"

#include "ui/eon/EonListAccessible.h"
#include "ui/eon/EonPalette.h"

#include <QAccessible>
#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

using Section = QueueListModel::Section;

QueueRowsView::QueueRowsView(
    const QueueListModel& rows, std::function<void()> shownRowsMayChange, QWidget* parent)
    : QListView(parent)
    , m_rows(rows)
    , m_shownRowsMayChange(std::move(shownRowsMayChange))
{
}

void QueueRowsView::setDropLine(std::optional<int> y)
{
    // Optionals compare by presence and value, so the viewport repaints only when the line
    // appears, goes or moves.
    if (y != m_dropLine) {
        m_dropLine = y;
        viewport()->update();
    }
}

void QueueRowsView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    // Rows gone leave no layout to redo, only the scroll range and the picture.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { contentChanged(); });
}

QRect QueueRowsView::visualRect(const QModelIndex& index) const
{
    if (!showsRow(index)) {
        return {};
    }
    // Rows span the viewport's full width; a section's first row includes its title band. With one
    // playing song and upcoming songs from row 1, row 1 starts at 48 + 24 = 72 and is 72 tall.
    return { 0, rowTop(index.row()) - verticalOffset(), viewport()->width(),
        rowHeight(index.row()) };
}

QModelIndex QueueRowsView::indexAt(const QPoint& point) const
{
    if (model() != &m_rows || point.x() < 0 || point.x() >= viewport()->width()) {
        return {};
    }
    // Viewport y plus the scroll offset gives a height in the whole list; past the last row rowAtY
    // gives -1, hence an invalid index.
    const int row = rowAtY(point.y() + verticalOffset());
    return row >= 0 ? m_rows.index(row) : QModelIndex();
}

void QueueRowsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!showsRow(index)) {
        return;
    }
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    int by = 0;
    switch (hint) {
    // A row above the viewport scrolls up to its top; otherwise the view scrolls down just enough
    // to show its bottom, but never past its top. With a viewport bottom of 299 and a row from 280
    // to 327, by is min(28, 280) = 28.
    case EnsureVisible:
        by = rect.top() < 0 ? rect.top()
                            : std::max(0, std::min(rect.bottom() - area.bottom(), rect.top()));
        break;
    case PositionAtTop:
        by = rect.top();
        break;
    case PositionAtBottom:
        by = rect.bottom() - area.bottom();
        break;
    case PositionAtCenter:
        by = rect.center().y() - area.center().y();
        break;
    }
    // The scroll bar clamps the value to its range, and its change reaches scrollContentsBy.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
}

void QueueRowsView::focusInEvent(QFocusEvent* event)
{
    // The focus lands on a song (the first, when the keys were on none),
    // and a screen reader hears that song after the list.
    if (!currentIndex().isValid() && model()->rowCount() > 0) {
        // NoUpdate makes the row current without selecting it.
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }
    QListView::focusInEvent(event);
    eonAnnounceCurrentRowSoon(*this);
}

void QueueRowsView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
    const QRect area = event->rect();
    // -1 means the exposed area lies below the last row, leaving only the drop line to draw.
    const int first = rowAtY(std::max(area.top(), 0) + verticalOffset());
    if (first >= 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
        const QModelIndex hovered = viewport()->underMouse() ? indexAt(cursor) : QModelIndex();
        for (int row = first; row < rows; ++row) {
            const QModelIndex index = m_rows.index(row);
            option.rect = visualRect(index);
            // Rows come in order of height, so the first row starting below the exposed area ends
            // the loop.
            if (option.rect.top() > area.bottom()) {
                break;
            }
            // One option is reused for every row, so the last row's state bits are cleared first.
            option.state
                &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
            if (selectionModel()->isSelected(index)) {
                option.state |= QStyle::State_Selected;
            }
            if (index == currentIndex() && hasFocus()) {
                option.state |= QStyle::State_HasFocus;
            }
            if (index == hovered) {
                option.state |= QStyle::State_MouseOver;
            }
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
    if (!m_dropLine) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = 3;
    // The circle is centred 20 in from the left, so the line begins at its right edge; it is
    // filled with the surface colour and outlined by the accent pen.
    const QPointF start(20 + radius, *m_dropLine);
    const QPointF end(viewport()->width() - 20, *m_dropLine);
    painter.setPen(QPen(eonAccent(), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(start, end);
    painter.setBrush(eonSurface());
    painter.drawEllipse(start - QPointF(radius, 0), radius, radius);
}

QModelIndex QueueRowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
    const QModelIndex current = currentIndex();
    if (rows == 0) {
        return {};
    }
    if (!current.isValid()) {
        return m_rows.index(0);
    }
    const int row = current.row();
    // A page is the viewport's height in pixels, not a count of rows.
    const int page = viewport()->height();
    int to = row;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = rows - 1;
        break;
    case MovePageUp:
        // The row one viewport above the current row's top, or row 0 near the top.
        to = std::max(rowAtY(std::max(rowTop(row) - page, 0)), 0);
        break;
    case MovePageDown: {
        // Past the last row rowAtY gives -1, so Page Down then lands on the last row.
        const int below = rowAtY(rowTop(row) + page);
        to = below >= 0 ? below : rows - 1;
        break;
    }
    case MoveLeft:
    case MoveRight:
        break; // one column: nothing beside a row
    }
    // The clamp keeps Up on row 0 and Down on the last row: from row 0, Up gives -1, clamped to 0.
    return m_rows.index(std::clamp(to, 0, rows - 1));
}

void QueueRowsView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // A rubber band dragged upwards has a negative height until normalized.
    const QRect area = rect.normalized();
    const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
    int first = rowAtY(std::max(area.top(), 0) + verticalOffset());
    int last = rowAtY(area.bottom() + verticalOffset());
    if (first < 0 || rows == 0) {
        // An empty selection still applies the command, so a Clear flag still clears.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    // A band reaching past the last row selects through the last row.
    last = last < 0 ? rows - 1 : last;
    selectionModel()->select(QItemSelection(m_rows.index(first), m_rows.index(last)), command);
}

QRegion QueueRowsView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const QRect top = visualRect(m_rows.index(range.top()));
        const QRect bottom = visualRect(m_rows.index(range.bottom()));
        // Row rects are full-width and stacked, so the union of a range's top and bottom rects
        // covers every row between them; it is clipped to the viewport.
        region += (top | bottom) & viewport()->rect();
    }
    return region;
}

void QueueRowsView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    contentChanged();
}

void QueueRowsView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // Called before the base class moves the current row, so the callback still sees it on the
    // leaving rows.
    if (rowsLeaving) {
        rowsLeaving(start, end);
    }
    // Moves the current row off the rows going, as the list view does.
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void QueueRowsView::updateGeometries()
{
    const int rows = model() == &m_rows ? m_rows.rowCount() : 0;
    // Content height is the last row's bottom: three upcoming songs give 120 + 48 = 168, a title
    // band and three rows.
    const int height = rows > 0 ? rowTop(rows - 1) + rowHeight(rows - 1) : 0;
    verticalScrollBar()->setSingleStep(songRowHeight);
    verticalScrollBar()->setPageStep(viewport()->height());
    // The maximum scroll puts the last row at the viewport's bottom; content that fits gives a
    // range of 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
    m_shownRowsMayChange();
}

void QueueRowsView::scrollContentsBy(int dx, int dy)
{
    // Only the strip uncovered by the shift is repainted.
    viewport()->scroll(dx, dy);
    m_shownRowsMayChange();
}

void QueueRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Sent only while a screen reader listens and the list has the focus.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void QueueRowsView::selectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        for (const auto& [range, event] : { std::pair(selected, QAccessible::SelectionAdd),
                 std::pair(deselected, QAccessible::SelectionRemove) }) {
            // One event per side, naming the first row of the first range; a side with no rows
            // sends nothing.
            if (const QModelIndex first = range.indexes().value(0); first.isValid()) {
                QAccessibleEvent changed(this, event);
                changed.setChild(first.row());
                QAccessible::updateAccessibility(&changed);
            }
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

bool QueueRowsView::showsRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == &m_rows && model() == &m_rows;
}

int QueueRowsView::rowTop(int row) const
{
    int titles = 0;
    for (const Section section : { Section::nowPlaying, Section::upcoming, Section::history }) {
        // Counts the bands of non-empty sections starting strictly before the row; a section
        // starting at this row has its band inside the row's rect.
        titles += m_rows.rowsIn(section) > 0 && m_rows.firstRowOf(section) < row ? 1 : 0;
    }
    return row * songRowHeight + titles * sectionTitleHeight;
}

int QueueRowsView::rowHeight(int row) const
{
    return songRowHeight + (m_rows.startsSection(row) ? sectionTitleHeight : 0);
}

int QueueRowsView::rowAtY(int y) const
{
    if (y < 0) {
        return -1;
    }
    int top = 0;
    for (const Section section : { Section::nowPlaying, Section::upcoming, Section::history }) {
        const int rows = m_rows.rowsIn(section);
        if (rows == 0) {
            continue;
        }
        const int height = sectionTitleHeight + rows * songRowHeight;
        if (y < top + height) {
            // A height in the title band maps to the section's first row through max(0, …). With
            // one playing row (72 tall) and upcoming songs from row 1, y = 80 gives row 1 and y =
            // 150 gives 1 + 54 / 48 = row 2.
            return m_rows.firstRowOf(section)
                + std::max(0, y - top - sectionTitleHeight) / songRowHeight;
        }
        top += height;
    }
    // Heights past every section's rows give -1.
    return -1;
}

void QueueRowsView::contentChanged()
{
    // Inserted or removed rows need no layout, only a new scroll range and a repaint.
    updateGeometries();
    viewport()->update();
}

int QueueRowsView::verticalOffset() const
{
    // The scroll bar's value is the offset in pixels.
    return verticalScrollBar()->value();
}

} // namespace kivo
