#include "ui/songtable/TrackListTableView.h"

#include "ui/eon/KeyModifiers.h"
#include "ui/songtable/TrackTableGeometry.h"
#include "ui/songtable/TrackTableModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

// The song table's keys: moving the selection, Return, type-select.

namespace kivo {

int TrackListTableView::rowsPerPage() const
{
    return std::max(1, viewport()->height() / TrackTableGeometry::rowHeight);
}

void TrackListTableView::showRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // No selection mode: making it current selects nothing.
    setCurrentIndex(index);
    const QRect rect = visualRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (rect.top() < 0) {
        bar->setValue(bar->value() + rect.top());
    } else if (rect.bottom() >= viewport()->height()) {
        bar->setValue(bar->value() + rect.bottom() - viewport()->height() + 1);
    }
}

void TrackListTableView::keyPressEvent(QKeyEvent* event)
{
    // A list of rows has nothing to move sideways to: the stock tree view
    // would scroll the columns by one step instead.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->ignore();
        return;
    }
    const bool otherModifiers = event->modifiers() & (keys::command | keys::control | keys::option);
    const bool shift = event->modifiers() & keys::shift;
    if (const std::optional<TrackListKeyMove> move = trackListKeyMove(event->key())) {
        // With Ctrl or Alt the keys are not the table's: the stock view would
        // move its current row apart from the selection.
        if (otherModifiers) {
            event->ignore();
            return;
        }
        if (m_callbacks.onMoveSelection) {
            showRow(m_callbacks.onMoveSelection(*move, shift, rowsPerPage()));
        }
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !otherModifiers
        && !shift) {
        // Return plays the row the keys are on, as a double click does.
        const int row = m_callbacks.leadRow ? m_callbacks.leadRow() : -1;
        if (row >= 0 && m_callbacks.onDoubleClick) {
            m_callbacks.onDoubleClick(row);
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool TrackListTableView::event(QEvent* event)
{
    // While a type-select is under way a space goes on with it, not to the
    // window's Play/Pause.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !(key->modifiers() & keys::anyModifier)
            && m_sinceSearchKey.isValid()
            && m_sinceSearchKey.elapsed() < QApplication::keyboardInputInterval()) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void TrackListTableView::keyboardSearch(const QString& search)
{
    m_sinceSearchKey.start();
    // The stock search makes the row it finds current; that row is selected.
    m_searching = true;
    m_foundRow = -1;
    QAbstractItemView::keyboardSearch(search);
    m_searching = false;
    if (m_foundRow >= 0) {
        if (m_callbacks.onTypeSelect) {
            m_callbacks.onTypeSelect(m_foundRow);
        }
        showRow(m_foundRow);
    }
}

void TrackListTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Not the tree view's own: its focus event numbers the current row as
    // (row + 1) x columns, which names another song or none; the table's
    // interface numbers its rows from 1, after the header.
    QAbstractItemView::currentChanged(current, previous);
    if (m_searching && current.isValid()) {
        m_foundRow = current.row();
    }
    if (hasFocus()) {
        notifyFocusedRow();
    }
}

} // namespace kivo
