#include "ui/songtable/TrackListTableView.h"

#include "ui/eon/KeyModifiers.h"

#include "platform/UndoManager.h"
#include "ui/eon/EonFocusRingOverlay.h"
#include "ui/eon/MediumDateFormatter.h"
#include "ui/songtable/NowPlayingIndicator.h"
#include "ui/songtable/TrackRowMenu.h"
#include "ui/songtable/TrackTableAccessible.h"
#include "ui/songtable/TrackTableGeometry.h"
#include "ui/songtable/TrackTableHeaderView.h"
#include "ui/songtable/TrackTableLayoutState.h"
#include "ui/songtable/TrackTableModel.h"
#include "ui/songtable/TrackTableRowDelegate.h"
#include "ui/songtable/TrackTableTicking.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

TrackListTableView::TrackListTableView(TrackTableLayoutState& layout, TrackTableModel* model,
    UndoManager* undoManager, QWidget* parent)
    : QTreeView(parent)
    , m_layout(layout)
    , m_model(model)
    , m_header(new TrackTableHeaderView(layout, undoManager, this))
    , m_delegate(new TrackTableRowDelegate(this))
    , m_scrollBarTop(new QWidget)
    , m_ticking(new TrackTableTicking(*this))
{
    // Room above the vertical scroll bar, under the header (updateGeometries).
    m_scrollBarTop->setFixedHeight(0);
    addScrollBarWidget(m_scrollBarTop, Qt::AlignTop);
    setHeader(m_header);
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The keys scroll the rows they select into view themselves, vertically
    // only: the stock scrolling would also jump back to the leading edge.
    setAutoScroll(false);
    setAccessibleName(u"Songs"_s);
    // The ring goes round the whole table, not round a row.
    m_focusRing = new EonFocusRingOverlay(this);
    // Left and Right change songs here, even while the table has the focus.
    setProperty(keys::usesArrowKeysProperty, false);
    // The rows paint their own stripes over whatever the screen lays beneath.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);

    model->setDateText([](const Date& date) { return formatMediumDate(date); });
    setModel(model);
    m_header->setSortOrder(model->sortOrder());
    connect(
        model, &TrackTableModel::sortOrderChanged, m_header, &TrackTableHeaderView::setSortOrder);
    connect(m_header, &TrackTableHeaderView::sortRequested, model, &TrackTableModel::setSortOrder);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The scroll range follows the row count at once: nothing waits for
        // a layout of the rows.
        updateGeometries();
        m_ticking->update();
        setMenuRow(-1);
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        syncHeaderSections();
        m_ticking->update();
        // The outline follows its song to its new row.
        if (m_menuRow >= 0) {
            setMenuRow(int(m_model->orderedIDs().indexOf(m_menuID)));
        }
    });
    connect(model, &QAbstractItemModel::dataChanged, m_ticking, &TrackTableTicking::update);
    connect(
        model, &TrackTableModel::rowStatesChanged, this, &TrackListTableView::updateRowsShowing);
    connect(model, &TrackTableModel::selectionChanged, this, [this] {
        // The row the keys left and the one they came to, as a screen reader
        // hears a selection move.
        const int row = m_callbacks.leadRow ? m_callbacks.leadRow() : -1;
        notifySongTableSelection(this, std::exchange(m_announcedRow, row), row);
    });
    connect(
        &layout, &TrackTableLayoutState::columnsChanged, this, &TrackListTableView::layoutChanged);
    syncHeaderSections();
}

TrackListTableView::~TrackListTableView() = default;

void TrackListTableView::setCallbacks(TrackListTableCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

double TrackListTableView::contentWidth() const
{
    return TrackTableGeometry::contentWidth(m_layout.columns(), viewport()->width());
}

void TrackListTableView::syncHeaderSections()
{
    // The header spans the content as one section: its length drives the
    // horizontal scrolling, and it paints the columns itself.
    for (int section = 1; section < m_header->count(); ++section) {
        if (!m_header->isSectionHidden(section)) {
            m_header->setSectionHidden(section, true);
        }
    }
    const double width = contentWidth();
    m_header->setContentWidth(width);
    if (m_header->count() > 0) {
        m_header->setSectionHidden(0, false);
        const int length = int(std::ceil(width));
        if (m_header->sectionSize(0) != length) {
            m_header->resizeSection(0, length);
        }
    }
}

void TrackListTableView::layoutChanged()
{
    syncHeaderSections();
    updateGeometries();
    viewport()->update();
    m_header->viewport()->update();
}

void TrackListTableView::doItemsLayout()
{
    // Not the tree's: it would lay out an item per row.
    QAbstractItemView::doItemsLayout();
    m_header->doItemsLayout();
}

QModelIndex TrackListTableView::indexAt(const QPoint& point) const
{
    // Points beyond the rows' area still name the row there, as the tree's do.
    const int column = m_header->logicalIndexAt(point.x());
    const int content = point.y() + verticalOffset();
    if (column < 0 || content < 0) {
        return {};
    }
    const int row = content / TrackTableGeometry::rowHeight;
    return row < m_model->rowCount() ? m_model->index(row, column) : QModelIndex();
}

QRect TrackListTableView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_model || isIndexHidden(index)) {
        return {};
    }
    return QRect(columnViewportPosition(index.column()),
        index.row() * TrackTableGeometry::rowHeight - verticalOffset(), columnWidth(index.column()),
        TrackTableGeometry::rowHeight);
}

void TrackListTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.isValid() && index.model() == m_model) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(TrackTableGeometry::scrollValueShowing(
            index.row(), int(hint), bar->value(), viewport()->height()));
    }
}

void TrackListTableView::paintEvent(QPaintEvent* event)
{
    const int rows = m_model->rowCount();
    if (rows == 0) {
        return;
    }
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    const int first = std::max(0, (area.top() + offset) / TrackTableGeometry::rowHeight);
    const int last = std::min(rows - 1, (area.bottom() + offset) / TrackTableGeometry::rowHeight);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = first; row <= last; ++row) {
        option.rect = QRect(0, row * TrackTableGeometry::rowHeight - offset, viewport()->width(),
            TrackTableGeometry::rowHeight);
        drawRow(&painter, option, m_model->index(row, 0));
    }
}

void TrackListTableView::updateGeometries()
{
    syncHeaderSections();
    // The tree sets the vertical range from the items it lays out, none
    // here, which puts the rows back at the top: they stay where they were.
    const int kept = verticalScrollBar()->value();
    QTreeView::updateGeometries();
    // The tree sets the scroll ranges from the items it lays out, which this
    // view has none of: they come from the row count. Showing or hiding a
    // bar resizes the rows' area, which comes back here and again.
    if (!m_inGeometries) {
        m_inGeometries = true;
        for (int pass = 0; pass < 3; ++pass) {
            const QSize area(std::max(viewport()->width(), 0), std::max(viewport()->height(), 0));
            QScrollBar* vertical = verticalScrollBar();
            const int bottom
                = std::max(0, m_model->rowCount() * TrackTableGeometry::rowHeight - area.height());
            QScrollBar* horizontal = horizontalScrollBar();
            const int width = maximumViewportSize().width() >= m_header->length() && bottom <= 0
                ? maximumViewportSize().width()
                : area.width();
            const int right = std::max(m_header->length() - width, 0);
            if (vertical->maximum() == bottom && vertical->pageStep() == area.height()
                && horizontal->maximum() == right && horizontal->pageStep() == width) {
                break;
            }
            vertical->setRange(0, bottom);
            vertical->setPageStep(area.height());
            vertical->setSingleStep(
                std::max(area.height() / (area.height() / TrackTableGeometry::rowHeight + 1), 2));
            horizontal->setPageStep(width);
            horizontal->setRange(0, right);
        }
        m_inGeometries = false;
    }
    if (verticalScrollBar()->value() != kept) {
        verticalScrollBar()->setValue(kept);
    }
    // The vertical scroll bar scrolls the rows only: it starts below the
    // header row, and the header runs on over its gutter to the table's edge.
    const int headerHeight = m_header->isHidden() ? 0 : m_header->height();
    if (m_scrollBarTop->height() != headerHeight) {
        m_scrollBarTop->setFixedHeight(headerHeight);
    }
    if (!m_header->isHidden()) {
        QRect band = m_header->geometry();
        band.setRight(contentsRect().right());
        if (m_header->geometry() != band) {
            m_header->setGeometry(band);
        }
        m_header->raise();
        // The ring stays above the header, or the header hides its top edge.
        if (m_focusRing) {
            m_focusRing->raise();
        }
    }
}

void TrackListTableView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // A selection or playback change covers every row: the model names the
    // songs whose rows changed right after (updateRowsShowing). The base
    // class maps the range to a rectangle index by index (over a million
    // calls at 100,000 songs); rows all have one height, so repainting what
    // shows is all there is to do.
    Q_UNUSED(topLeft);
    Q_UNUSED(bottomRight);
    const QList<int> rowStates { TrackTableModel::RowStateRole, TrackTableModel::IsPlayingRole };
    if (roles != rowStates) {
        viewport()->update();
    }
}

void TrackListTableView::updateRowsShowing(const QSet<QUuid>& ids)
{
    if (ids.isEmpty()) {
        viewport()->update();
        return;
    }
    // A key press moves the selection by one row: two rows are drawn again,
    // not the whole table.
    const int height = TrackTableGeometry::rowHeight;
    const int offset = verticalOffset();
    const int first = std::max(0, offset / height);
    const int last = std::min(m_model->rowCount() - 1, (offset + viewport()->height()) / height);
    const QList<QUuid>& rowIDs = m_model->orderedIDs();
    for (int row = first; row <= last; ++row) {
        if (ids.contains(rowIDs.at(row))) {
            viewport()->update(QRect(0, row * height - offset, viewport()->width(), height));
        }
    }
}

void TrackListTableView::resizeEvent(QResizeEvent* event)
{
    // The keys' row in sight before the rows' area shrank (a banner taking
    // the foot of the window, the window made smaller) stays in sight.
    const int lead = m_callbacks.leadRow ? m_callbacks.leadRow() : -1;
    const QModelIndex leadIndex = lead >= 0 ? m_model->index(lead, 0) : QModelIndex();
    const QRect before = visualRect(leadIndex);
    const int heightBefore
        = viewport()->height() + event->oldSize().height() - event->size().height();
    const bool shownBefore
        = before.isValid() && before.top() >= 0 && before.bottom() < heightBefore;
    QTreeView::resizeEvent(event);
    syncHeaderSections();
    if (shownBefore) {
        scrollTo(leadIndex);
    }
    m_ticking->update();
}

void TrackListTableView::scrollContentsBy(int dx, int dy)
{
    // Not the tree's: without its items it would move the header only.
    if (dx) {
        QScrollBar* bar = horizontalScrollBar();
        m_header->setOffset(isRightToLeft() ? bar->maximum() - bar->value() : bar->value());
    }
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy);
    m_ticking->update();
}

void TrackListTableView::drawRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const NowPlayingTicker& ticker = NowPlayingTicker::shared();
    const QRectF row(-horizontalOffset(), option.rect.top(), contentWidth(), option.rect.height());
    m_delegate->paintRow(*painter, row, index, m_layout.columns(), ticker.seconds(),
        ticker.reduceMotion(), index.row() == m_menuRow);
}

TrackListTableView::Cell TrackListTableView::cellAt(const QPoint& position, int* column) const
{
    const double x = position.x() + horizontalOffset();
    const double width = contentWidth();
    if (TrackTableGeometry::leadingCell(1).contains(x, 0)) {
        return Cell::play;
    }
    if (TrackTableGeometry::trailingCell(width, 1).contains(x, 0)) {
        return Cell::edit;
    }
    if (column) {
        *column = -1;
        const TrackTableColumnLayout& columns = m_layout.columns();
        const QList<QRectF> frames = TrackTableGeometry::columnFrames(columns, 1);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (x >= frames[i].left() && x < frames[i].right()) {
                *column = int(columns[i].id);
            }
        }
    }
    return Cell::column;
}

void TrackListTableView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // The focus lands on the row the keys are on, as a screen reader says
    // it: after the table's own focus event, which follows this one (Tab,
    // or back from an editor, a menu or an alert).
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) {
            notifyFocusedRow();
        }
    });
}

void TrackListTableView::notifyFocusedRow()
{
    const int row = currentIndex().isValid() ? currentIndex().row()
        : m_callbacks.leadRow                ? m_callbacks.leadRow()
                                             : -1;
    notifySongTableFocus(this, row);
}

void TrackListTableView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = -1;
    m_pressedCell = Cell::none;
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_pressedRow = index.row();
    m_pressedCell = cellAt(event->position().toPoint());
    if (m_pressedCell == Cell::column && m_callbacks.onSelect) {
        m_callbacks.onSelect(index.row(), event->modifiers());
        // Type-select goes on from the clicked row.
        setCurrentIndex(m_model->index(index.row(), 0));
    }
    event->accept();
}

void TrackListTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = std::exchange(m_pressedRow, -1);
    const Cell pressed = std::exchange(m_pressedCell, Cell::none);
    const QModelIndex index = indexAt(event->position().toPoint());
    event->accept();
    // A button acts when released over itself, like any button.
    if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != row
        || cellAt(event->position().toPoint()) != pressed) {
        return;
    }
    if (pressed == Cell::play && m_callbacks.onTogglePlayback) {
        m_callbacks.onTogglePlayback(row);
    } else if (pressed == Cell::edit && m_callbacks.onEdit) {
        m_callbacks.onEdit(row);
    }
}

void TrackListTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton
        && cellAt(event->position().toPoint()) == Cell::column) {
        m_pressedRow = -1;
        m_pressedCell = Cell::none;
        if (m_callbacks.onDoubleClick) {
            m_callbacks.onDoubleClick(index.row());
        }
        event->accept();
        return;
    }
    // On a button, the second click presses it again.
    mousePressEvent(event);
}

void TrackListTableView::mouseMoveEvent(QMouseEvent* event)
{
    // No drag selection and no rubber band: the owner keeps the selection.
    event->accept();
}

void TrackListTableView::contextMenuEvent(QContextMenuEvent* event)
{
    int row = -1;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key opens the menu of the row the keys are on, below it.
        row = m_callbacks.leadRow ? m_callbacks.leadRow() : -1;
        if (row >= 0) {
            showRow(row);
            const QRect rect = visualRect(m_model->index(row, 0));
            at = viewport()->mapToGlobal(
                QPoint(int(TrackTableGeometry::leadingCellWidth), rect.bottom()));
        }
    } else {
        row = indexAt(event->pos()).row();
    }
    if (row < 0) {
        event->ignore();
        return;
    }
    QMenu* menu = buildContextMenu(row);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The row stays outlined while its menu is open; the selection is untouched.
    setMenuRow(row);
    connect(menu, &QMenu::aboutToHide, this, [this] { setMenuRow(-1); });
    menu->popup(at);
}

void TrackListTableView::setMenuRow(int row)
{
    if (row == m_menuRow) {
        return;
    }
    m_menuRow = row;
    m_menuID = row >= 0 ? m_model->orderedIDs().value(row) : QUuid();
    viewport()->update();
}

QMenu* TrackListTableView::buildContextMenu(int row)
{
    return buildTrackRowMenu(*this, row);
}

bool TrackListTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        int column = -1;
        QString text;
        if (index.isValid() && cellAt(help->pos(), &column) == Cell::column && column >= 0) {
            text = m_model->index(index.row(), column).data(Qt::ToolTipRole).toString();
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TrackListTableView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    m_ticking->update();
}

void TrackListTableView::hideEvent(QHideEvent* event)
{
    QTreeView::hideEvent(event);
    m_ticking->update();
}

} // namespace kivo
