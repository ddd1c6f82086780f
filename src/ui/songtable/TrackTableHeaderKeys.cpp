/*
 * Turns keys pressed on the header row into actions on the column layout: actionFor classifies the
 * key and its modifiers, and keyPressed applies the action to the focused column. The focus is
 * kept as a column id with its last known position, so it follows a column that moves and falls
 * back to the same place when that column goes. Moves and resizes change the shared layout state
 * and go to the undo manager. Sorting only writes the new order for the caller to apply.
 */
#include "ui/songtable/TrackTableHeaderKeys.h"

#include "platform/UndoManager.h"
#include "ui/eon/KeyModifiers.h"
#include "ui/songtable/TrackTableColumn.h"
#include "ui/songtable/TrackTableLayoutState.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

std::optional<qsizetype> positionOf(const TrackTableColumnLayout& columns, TrackTableColumnID id)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

// Read to a screen reader after each sort button's description; it describes the bindings in
// actionFor.
const QString TrackTableHeaderKeys::keysHelp
    = u"Left or Right goes to the next column, Space sorts by this one, Alt+Left or "
      u"Alt+Right moves it, Shift+Left or Shift+Right makes it narrower or wider, the Menu "
      u"key opens its menu."_s;

TrackTableHeaderKeys::TrackTableHeaderKeys(TrackTableLayoutState& layout, UndoManager* undoManager)
    : m_layout(layout)
    , m_undoManager(undoManager)
{
}

std::optional<TrackTableColumnID> TrackTableHeaderKeys::focusedColumn() const
{
    const TrackTableColumnLayout& columns = m_layout.columns();
    if (columns.isEmpty()) {
        return std::nullopt;
    }
    if (m_focused && positionOf(columns, *m_focused)) {
        return m_focused;
    }
    // Falls back to the column now at the remembered position, clamped: if the focused last of 5
    // columns is hidden, the new last column (position 3) takes the focus.
    return columns[std::clamp<qsizetype>(m_focusedPosition, 0, columns.size() - 1)].id;
}

void TrackTableHeaderKeys::setFocusedColumn(TrackTableColumnID column)
{
    m_focused = column;
    // A column not in the layout keeps the old position as its fallback.
    m_focusedPosition = positionOf(m_layout.columns(), column).value_or(m_focusedPosition);
}

TrackTableHeaderKeys::Action TrackTableHeaderKeys::actionFor(
    int key, Qt::KeyboardModifiers modifiers)
{
    // Only modifiers in keys::anyModifier count; any other bits are ignored.
    const Qt::KeyboardModifiers held = modifiers & keys::anyModifier;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right;
    if (held == Qt::NoModifier) {
        if (arrow || key == Qt::Key_Home || key == Qt::Key_End) {
            return Action::moveFocus;
        }
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            return Action::sort;
        }
    } else if (arrow && held == keys::option) {
        return Action::moveColumn;
    } else if (arrow && held == keys::shift) {
        return Action::resize;
    }
    return Action::none;
}

TrackTableHeaderKeys::Action TrackTableHeaderKeys::keyPressed(int key,
    Qt::KeyboardModifiers modifiers, const TrackSortOrder& current, TrackSortOrder* sortOrder)
{
    const Action action = actionFor(key, modifiers);
    const std::optional<TrackTableColumnID> focused = focusedColumn();
    if (action == Action::none || !focused) {
        return Action::none;
    }
    // A copy: moveColumn and setWidth change the layout, and the old columns are still needed for
    // the undo record.
    const TrackTableColumnLayout columns = m_layout.columns();
    // The dereference holds because focusedColumn only returns a column that is in the layout.
    const qsizetype at = *positionOf(columns, *focused);
    // Right, Space and the rest all get +1; only Left steps back, and Home and End set their
    // target directly.
    const int step = key == Qt::Key_Left ? -1 : 1;
    switch (action) {
    case Action::moveFocus: {
        qsizetype to = at + step;
        if (key == Qt::Key_Home) {
            to = 0;
        } else if (key == Qt::Key_End) {
            to = columns.size() - 1;
        }
        // Left on the first column and Right on the last keep the focus where it is.
        setFocusedColumn(columns[std::clamp<qsizetype>(to, 0, columns.size() - 1)].id);
        break;
    }
    case Action::sort:
        if (sortOrder) {
            *sortOrder = sortOrderAfterHeaderClick(*focused, current);
        }
        break;
    case Action::moveColumn:
        // The moved column takes its neighbour's place; at either end it stays.
        if (at + step >= 0 && at + step < columns.size()) {
            // Alt+Right on the column at position 2 moves it to the place of the column at
            // position 3.
            m_layout.moveColumn(*focused, columns[at + step].id, m_undoManager.data());
        }
        // Refreshes the remembered position to the column's new place.
        setFocusedColumn(*focused);
        break;
    case Action::resize:
        // The width is set first, then the undo record is registered with the columns as they were
        // before, when each step changed the width by widthStep.
        m_layout.setWidth(columns[at].width + step * widthStep, *focused);
        m_layout.registerUndo(columns, u"Resize Song Column"_s, m_undoManager.data());
        break;
    case Action::none:
        break;
    }
    return action;
}

} // namespace kivo
