/*
 * Draws and drives the song table's header row. It paints the panel, each shown column's cell, the
 * keyboard focus ring and the two trailing buttons, all in content coordinates shifted left by the
 * header's scroll offset. Mouse input is resolved by hitTest into a part and a column: a press
 * records the hit, a move turns it into a width drag or a reorder drag (both through m_drags), and
 * a release on the same hit sorts or restores. Keys are resolved by m_keys; this view then emits
 * the sort, scrolls the focused column into view and tells assistive technology. Every layout edit
 * goes to the shared layout state with the undo manager, whose columnsChanged signal repaints the
 * viewport.
 */
#include "ui/songtable/TrackTableHeaderView.h"

#include "platform/UndoManager.h"
#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"
#include "ui/songtable/TrackTableGeometry.h"
#include "ui/songtable/TrackTableHeaderAccessible.h"
#include "ui/songtable/TrackTableLayoutState.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <cmath>

namespace kivo {

namespace {

constexpr double rowHeight = TrackTableGeometry::headerRowHeight;
// Side of the square restore and menu buttons in the trailing cell.
constexpr double controlSize = 24;
constexpr double controlSpacing = 2;
// Points by which each resize handle's hit area grows on every side.
constexpr double handleSlop = 3;

QIcon menuIcon(const QString& symbol)
{
    // Menu icons are drawn in the secondary text colour.
    return QIcon(Symbols::pixmap(symbol, eonTextSecondary(), 16, 18));
}

QAction* addMenuItem(QMenu* menu, const QString& text, const QString& symbol)
{
    QAction* action = menu->addAction(menuIcon(symbol), text);
    // The action keeps its symbol's name as a property, so code holding only the action can still
    // tell which symbol it shows.
    action->setProperty("symbolName", symbol);
    return action;
}

// QMenu reads '&' as a mnemonic marker, so each one is doubled to show it literally: "Rock & Roll"
// becomes "Rock && Roll" and displays one ampersand.
QString escapedForMenu(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TrackTableHeaderView::TrackTableHeaderView(
    TrackTableLayoutState& layout, UndoManager* undoManager, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_layout(layout)
    , m_undoManager(undoManager)
    , m_drags(layout, undoManager)
    , m_keys(layout, undoManager)
{
    // A Tab stop of its own, as a tree view's header is on GTK; a click
    // sorts without taking the focus from the rows.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Song Columns"));
    // Qt's own section moving, clicking and resizing are off; this view handles presses, drags and
    // sorting itself in its mouse handlers.
    setSectionsMovable(false);
    setSectionsClickable(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // Tracking on both the widget and its viewport lets button-less moves reach mouseMoveEvent,
    // which drives the hover state.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Drops are accepted on the viewport too, where reorder drags land.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(&m_layout, &TrackTableLayoutState::columnsChanged, viewport(),
        qOverload<>(&QWidget::update));
}

void TrackTableHeaderView::setSortOrder(const TrackSortOrder& sortOrder)
{
    // The stored order decides which column paints a sort chevron and which way it points.
    m_sortOrder = sortOrder;
    viewport()->update();
    // The focused column header says its new sort state.
    notifyFocusedColumn(QAccessible::DescriptionChanged);
}

void TrackTableHeaderView::setContentWidth(double width)
{
    // Repaints only on a real change; sizeHint reports this width.
    if (m_contentWidth != width) {
        m_contentWidth = width;
        viewport()->update();
    }
}

bool TrackTableHeaderView::showsRestoreButton() const
{
    return !m_layout.isDefaultLayout();
}

QRectF TrackTableHeaderView::restoreButtonRect() const
{
    // The two buttons are centred as a pair in the trailing cell: the pair is 2 × 24 + 2 = 50
    // points wide, so the restore button starts 25 points left of the cell's centre and is centred
    // vertically in the row.
    const QRectF cell = TrackTableGeometry::trailingCell(m_contentWidth, rowHeight);
    const double left = cell.center().x() - (2 * controlSize + controlSpacing) / 2;
    return QRectF(left, (rowHeight - controlSize) / 2, controlSize, controlSize);
}

QRectF TrackTableHeaderView::menuButtonRect() const
{
    // The menu button sits 26 points to the right of the restore slot, whether or not the restore
    // button is shown.
    return restoreButtonRect().translated(controlSize + controlSpacing, 0);
}

TrackTableHeaderView::Hit TrackTableHeaderView::hitTest(const QPointF& position) const
{
    // Anything above the header or at or below headerHeight is no hit.
    if (position.y() < 0 || position.y() >= TrackTableGeometry::headerHeight) {
        return {};
    }
    if (menuButtonRect().contains(position)) {
        return { Part::menuButton, std::nullopt };
    }
    // A hidden restore button leaves its slot as no hit, not as the button.
    if (showsRestoreButton() && restoreButtonRect().contains(position)) {
        return { Part::restoreButton, std::nullopt };
    }
    const TrackTableColumnLayout& columns = m_layout.columns();
    const QList<QRectF> frames = TrackTableGeometry::columnFrames(columns, rowHeight);
    // The handles reach a little past their column, over the next grip.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QRectF handle = TrackTableColumnHeaderView::resizeHandleRect(frames[i]).adjusted(
            -handleSlop, -handleSlop, handleSlop, handleSlop);
        if (handle.contains(position)) {
            return { Part::resizeHandle, columns[i].id };
        }
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Cells are half-open, left edge in and right edge out, so a boundary point belongs to one
        // column only. The first gripWidth points of a cell are its grip and the rest its title.
        if (position.x() >= frames[i].left() && position.x() < frames[i].right()) {
            const bool onGrip = position.x()
                < frames[i].left() + TrackTableColumnHeaderView::gripWidth(columns[i]);
            return { onGrip ? Part::grip : Part::title, columns[i].id };
        }
    }
    return {};
}

QSize TrackTableHeaderView::sizeHint() const
{
    // The width is truncated to whole pixels.
    return QSize(int(m_contentWidth), TrackTableGeometry::headerHeight);
}

QPointF TrackTableHeaderView::contentPosition(const QPointF& viewportPosition) const
{
    // Turns a viewport point into a content point by adding the scroll offset: with offset 120,
    // viewport x 10 is content x 130.
    return viewportPosition + QPointF(offset(), 0);
}

void TrackTableHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // From here on drawing is in content coordinates.
    painter.translate(-offset(), 0);
    const QRectF row(
        0, 0, std::max(m_contentWidth, double(viewport()->width() + offset())), rowHeight);
    QLinearGradient panel = eonPanelGradient().toLinearGradient(layoutDirection());
    // The gradient runs one point into the hairline row below, which the hairline then covers.
    painter.fillRect(row.adjusted(0, 0, 0, 1), panel);
    painter.fillRect(QRectF(row.left(), rowHeight, row.width(), 1), eonHairline());

    const TrackTableColumnLayout& columns = m_layout.columns();
    const QList<QRectF> frames = TrackTableGeometry::columnFrames(columns, rowHeight);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Only the column whose field is the current sort field gets a chevron; every other column
        // gets nullopt and none.
        const bool sorted = sortField(columns[i].id) == m_sortOrder.field;
        TrackTableColumnHeaderView::paint(painter, columns[i], frames[i],
            sorted ? std::optional<bool>(m_sortOrder.ascending) : std::nullopt,
            m_hovered == columns[i].id);
        // The ring, inset by one point, marks the column the keys are on, and only when
        // EonFocusRing::isShown allows it.
        if (columns[i].id == m_keys.focusedColumn() && EonFocusRing::isShown(*this)) {
            EonFocusRing::paint(
                painter, frames[i].adjusted(1, 1, -1, -1), eon::controlCornerRadius);
        }
    }

    if (showsRestoreButton()) {
        Symbols::paint(painter, restoreButtonRect(), QStringLiteral("arrow.counterclockwise"),
            eonAccent(), Symbols::sizeForTextSize(eon::textCaption));
    }
    Symbols::paint(painter, menuButtonRect(), QStringLiteral("rectangle.3.group"),
        eonTextTertiary(), Symbols::sizeForTextSize(eon::textFootnote));
}

void TrackTableHeaderView::setHovered(std::optional<TrackTableColumnID> column)
{
    if (m_hovered != column) {
        m_hovered = column;
        viewport()->update();
    }
}

void TrackTableHeaderView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored, so the event can reach the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press point stays in viewport coordinates, so later drag distances are measured on
    // screen. The hit is taken in content coordinates.
    m_pressPosition = event->position();
    m_pressed = hitTest(contentPosition(event->position()));
    m_resizing = false;
    // The menu opens on press, not release, two points below the button and mapped back to the
    // viewport by subtracting the offset. The press is then cleared, so its release does nothing.
    // WA_DeleteOnClose frees the menu once it closes.
    if (m_pressed.part == Part::menuButton) {
        QMenu* menu = buildColumnMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(
            (menuButtonRect().bottomLeft() + QPointF(-offset(), 2)).toPoint()));
        m_pressed = {};
    }
    event->accept();
}

void TrackTableHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = contentPosition(event->position());
    // Without the left button a move only updates the hovered column.
    if (!(event->buttons() & Qt::LeftButton)) {
        setHovered(hitTest(position).column);
        return;
    }
    // The total horizontal distance from the press, not a step since the last move, is handed to
    // the resize drag.
    const double translation = event->position().x() - m_pressPosition.x();
    if (m_pressed.part == Part::resizeHandle && m_pressed.column) {
        // At least one point of movement makes it a drag.
        if (m_resizing || std::abs(translation) >= 1) {
            m_resizing = true;
            m_drags.resizeDragMoved(*m_pressed.column, translation);
        }
    } else if (m_pressed.part == Part::grip && m_pressed.column
        && (event->position() - m_pressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
        // The press is cleared before the drag starts, because QDrag::exec blocks until the drag
        // ends. No stale press then remains once it returns.
        const TrackTableColumnID column = *m_pressed.column;
        m_pressed = {};
        startReorderDrag(column);
    }
    event->accept();
}

void TrackTableHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    // Both pieces of press state are cleared whatever follows.
    const Hit pressed = std::exchange(m_pressed, {});
    // Ending a resize skips click handling, so a width drag that ends on a title does not also
    // sort.
    if (std::exchange(m_resizing, false)) {
        m_drags.resizeDragEnded();
    } else if (event->button() == Qt::LeftButton) {
        const Hit released = hitTest(contentPosition(event->position()));
        // A click counts only when the release lands on the same part of the same column as the
        // press; moving off the title first cancels it. A title click also moves the key focus to
        // that column.
        if (released == pressed && pressed.part == Part::title && pressed.column) {
            m_keys.setFocusedColumn(*pressed.column);
            Q_EMIT sortRequested(sortOrderAfterHeaderClick(*pressed.column, m_sortOrder));
        } else if (released == pressed && pressed.part == Part::restoreButton) {
            restoreDefaultLayout();
        }
    }
    event->accept();
}

void TrackTableHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitTest(contentPosition(event->position()));
    // A double-click on a resize handle resets that column's width as one undoable change. The
    // cleared press makes the following release do nothing.
    if (event->button() == Qt::LeftButton && hit.part == Part::resizeHandle && hit.column) {
        m_pressed = {};
        m_layout.resetWidth(*hit.column, m_undoManager.data());
        event->accept();
        return;
    }
    // Anything else is a second click.
    mousePressEvent(event);
}

void TrackTableHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    // The Menu key (or Shift+F10) opens the menu of the column the keys are
    // on, below its header.
    const bool byKeys = event->reason() == QContextMenuEvent::Keyboard;
    // From the keyboard the menu belongs to the column the keys are on; from the mouse it belongs
    // to the column under the pointer. Outside any column the event is ignored and passes on.
    const std::optional<TrackTableColumnID> column
        = byKeys ? m_keys.focusedColumn() : hitTest(contentPosition(event->pos())).column;
    if (!column) {
        event->ignore();
        return;
    }
    QMenu* menu = buildColumnContextMenu(*column, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(byKeys ? mapToGlobal(columnRect(*column).bottomLeft().toPoint() + QPoint(0, 2))
                       : event->globalPos());
}

void TrackTableHeaderView::startReorderDrag(TrackTableColumnID column)
{
    auto* mime = new QMimeData;
    // m_drags supplies the drag's text and remembers which column is being dragged until
    // endReorderDrag.
    mime->setText(m_drags.beginReorderDrag(column));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    // Dropped, cancelled or dropped elsewhere: no column is being dragged any more.
    m_drags.endReorderDrag();
}

void TrackTableHeaderView::dragEnterEvent(QDragEnterEvent* event)
{
    // Whether the drag comes from this same view is passed to m_drags, which decides whether to
    // take it.
    if (m_drags.acceptsDrop(event->source() == this)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TrackTableHeaderView::dragMoveEvent(QDragMoveEvent* event)
{
    const Hit hit = hitTest(contentPosition(event->position()));
    // Moves are accepted only over a column, the only place a drop can land.
    if (hit.column && m_drags.acceptsDrop(event->source() == this)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TrackTableHeaderView::dropEvent(QDropEvent* event)
{
    const Hit hit = hitTest(contentPosition(event->position()));
    // m_drags.drop performs the move and reports whether it took the drop.
    if (hit.column && m_drags.drop(*hit.column, event->source() == this)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool TrackTableHeaderView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    // Tooltips are chosen by the part under the pointer. Returning true consumes the event, so
    // QHeaderView never shows its own, and a point over no part hides any tooltip already shown.
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitTest(contentPosition(help->pos()));
        QString text;
        switch (hit.part) {
        case Part::grip:
        case Part::title:
            text = QStringLiteral("Drag to reorder. Drag the right edge to resize.");
            break;
        case Part::resizeHandle:
            text = QStringLiteral("Drag to resize. Double-click to reset width.");
            break;
        case Part::restoreButton:
            text = QStringLiteral("Restore default song-column layout");
            break;
        case Part::menuButton:
            text = QStringLiteral("Show, hide, and restore song columns");
            break;
        case Part::none:
            break;
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    case QEvent::Leave:
        // Leaving the viewport clears the hover highlight.
        setHovered(std::nullopt);
        break;
    default:
        break;
    }
    return QHeaderView::viewportEvent(event);
}

QRectF TrackTableHeaderView::columnRect(TrackTableColumnID column) const
{
    const TrackTableColumnLayout& columns = m_layout.columns();
    const QList<QRectF> frames = TrackTableGeometry::columnFrames(columns, rowHeight);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].id == column) {
            // The frame is shifted by the viewport's position inside the header and by the scroll
            // offset. A column that is not shown gives a null rectangle.
            return frames[i].translated(viewport()->geometry().left() - offset(), 0);
        }
    }
    return {};
}

bool TrackTableHeaderView::event(QEvent* event)
{
    // The keys the header uses are its own while it has the focus, before
    // the window's bare Space and arrows.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a key press to this widget instead of
        // firing a window shortcut. Only keys for which actionFor names an action are claimed.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TrackTableHeaderKeys::actionFor(key->key(), key->modifiers())
            != TrackTableHeaderKeys::Action::none) {
            event->accept();
            return true;
        }
    }
    return QHeaderView::event(event);
}

void TrackTableHeaderView::keyPressEvent(QKeyEvent* event)
{
    // A copy of the current order serves as the out parameter that keyPressed may fill with the
    // new order.
    TrackSortOrder sortOrder = m_sortOrder;
    switch (m_keys.keyPressed(event->key(), event->modifiers(), m_sortOrder, &sortOrder)) {
    case TrackTableHeaderKeys::Action::none:
        // Keys that are not the header's, such as Tab, get QHeaderView's handling.
        QHeaderView::keyPressEvent(event);
        return;
    case TrackTableHeaderKeys::Action::sort:
        // Auto-repeat is skipped, so holding Space or Return sorts only once.
        if (!event->isAutoRepeat()) {
            Q_EMIT sortRequested(sortOrder);
        }
        break;
    case TrackTableHeaderKeys::Action::moveFocus:
        // A new column gets focus and is scrolled into view.
        focusedColumnChanged();
        break;
    case TrackTableHeaderKeys::Action::moveColumn:
    case TrackTableHeaderKeys::Action::resize:
        // The same column header, now elsewhere or wider: it says so.
        focusedColumnChanged(false);
        notifyFocusedColumn(QAccessible::DescriptionChanged);
        break;
    }
    event->accept();
}

void TrackTableHeaderView::focusInEvent(QFocusEvent* event)
{
    QHeaderView::focusInEvent(event);
    // Repaints so the focus ring appears.
    viewport()->update();
    // After the header's own focus event, which names no column.
    QTimer::singleShot(0, this, [this] {
        // The header may have lost the focus again before the deferred call runs, so it checks
        // first.
        if (hasFocus()) {
            focusedColumnChanged();
        }
    });
}

void TrackTableHeaderView::focusOutEvent(QFocusEvent* event)
{
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

void TrackTableHeaderView::focusedColumnChanged(bool announce)
{
    // Repaints so the ring follows the focused column.
    viewport()->update();
    const std::optional<TrackTableColumnID> column = m_keys.focusedColumn();
    if (!column) {
        return;
    }
    // Scrolled sideways with the rows: bring the whole column into view.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parentWidget())) {
        // Here the frame is in viewport coordinates. If its left edge is at -30, the scroll bar
        // moves back 30; if its right edge is at 850 in an 800-wide viewport, it moves forward 50.
        // A column already wholly in view leaves the scroll bar alone.
        const QRectF frame = columnRect(*column).translated(-viewport()->geometry().left(), 0);
        QScrollBar* bar = area->horizontalScrollBar();
        if (frame.left() < 0) {
            bar->setValue(bar->value() + int(std::floor(frame.left())));
        } else if (frame.right() > viewport()->width()) {
            bar->setValue(bar->value() + int(std::ceil(frame.right())) - viewport()->width());
        }
    }
    if (announce) {
        notifyFocusedColumn(QAccessible::Focus);
    }
}

void TrackTableHeaderView::notifyFocusedColumn(QAccessible::Event type)
{
    const std::optional<TrackTableColumnID> column = m_keys.focusedColumn();
    // Nothing is sent unless accessibility is active, a column is focused and the header itself
    // has the focus.
    if (!QAccessible::isActive() || !column || !hasFocus()) {
        return;
    }
    // The column's sort button: each column header is grip, sort button, resize handle.
    const qsizetype at = m_layout.visibleColumnIDs().indexOf(*column);
    if (type == QAccessible::DescriptionChanged) {
        notifyFocusedColumnDescription(this, int(at));
        return;
    }
    QAccessibleEvent event(this, type);
    // Each shown column has three accessible children, so the sort button of the column at index 2
    // is child 7.
    event.setChild(int(at) * 3 + 1);
    QAccessible::updateAccessibility(&event);
}

QMenu* TrackTableHeaderView::buildColumnMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("songColumnMenu"));
    // A non-empty recovery message comes first as a disabled line, with an item that clears it.
    const QString message = m_layout.recoveryMessage();
    if (!message.isEmpty()) {
        QAction* text = menu->addAction(escapedForMenu(message));
        text->setEnabled(false);
        connect(menu->addAction(QStringLiteral("Dismiss Message")), &QAction::triggered, this,
            [this] { m_layout.setRecoveryMessage({}); });
        menu->addSeparator();
    }
    // Every column gets a toggle, whether shown or not. A shown column's icon is a checkmark in
    // place of its own symbol, and each action's object name is the column's raw value.
    for (const TrackTableColumnID id : allTrackTableColumnIDs()) {
        QAction* toggle = addMenuItem(
            menu, title(id), m_layout.isVisible(id) ? QStringLiteral("checkmark") : symbolName(id));
        toggle->setObjectName(rawValue(id));
        connect(toggle, &QAction::triggered, this, [this, id] { toggleColumn(id); });
    }
    menu->addSeparator();
    QAction* restore = addMenuItem(
        menu, QStringLiteral("Restore Default Layout"), QStringLiteral("arrow.counterclockwise"));
    // Restoring is possible only when the layout differs from the default, the same rule as the
    // header's restore button.
    restore->setEnabled(showsRestoreButton());
    connect(restore, &QAction::triggered, this, &TrackTableHeaderView::restoreDefaultLayout);
    return menu;
}

QMenu* TrackTableHeaderView::buildColumnContextMenu(TrackTableColumnID column, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // A hidden column counts as not collapsed, so it is offered "Collapse Column". A shown
    // column's entry is found through its index among the shown columns.
    const bool collapsed = m_layout.isVisible(column)
        && m_layout.columns()[m_layout.visibleColumnIDs().indexOf(column)].isCollapsed;
    QAction* collapse = collapsed
        ? addMenuItem(menu, QStringLiteral("Expand Column"),
            QStringLiteral("arrow.right.and.line.vertical.and.arrow.left"))
        : addMenuItem(menu, QStringLiteral("Collapse Column"),
            QStringLiteral("arrow.left.and.line.vertical.and.arrow.right"));
    connect(collapse, &QAction::triggered, this,
        [this, column] { m_layout.toggleCollapsed(column, m_undoManager.data()); });
    connect(
        addMenuItem(menu, QStringLiteral("Reset Width"), QStringLiteral("arrow.left.and.right")),
        &QAction::triggered, this,
        [this, column] { m_layout.resetWidth(column, m_undoManager.data()); });
    menu->addSeparator();
    QAction* remove = addMenuItem(
        menu, QStringLiteral("Remove Column"), QStringLiteral("rectangle.badge.minus"));
    // The remove action is marked destructive through a property on the action.
    remove->setProperty("isDestructive", true);
    connect(remove, &QAction::triggered, this,
        [this, column] { m_layout.setColumnVisible(column, false, m_undoManager.data()); });
    return menu;
}

void TrackTableHeaderView::toggleColumn(TrackTableColumnID column)
{
    // Flips the column's visibility. QPointer::data() gives null once the undo manager has been
    // destroyed.
    m_layout.setColumnVisible(column, !m_layout.isVisible(column), m_undoManager.data());
}

void TrackTableHeaderView::restoreDefaultLayout()
{
    // The whole default column list is applied under the undo label "Restore Song Columns".
    m_layout.applyColumns(TrackTableLayoutState::defaultColumns(),
        QStringLiteral("Restore Song Columns"), m_undoManager.data());
}

} // namespace kivo
