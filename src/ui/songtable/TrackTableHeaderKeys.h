#pragma once

#include "model/TrackSortOrder.h"
#include "ui/songtable/TrackTableColumnConfiguration.h"

#include <QPointer>
#include <QString>
#include <Qt>
#include <optional>

namespace kivo {

class TrackTableLayoutState;
class UndoManager;

// The song table's header as the keyboard uses it, as on GTK's tree view:
// Tab brings the focus to one column header at a time; Left and Right (Home,
// End) move it between columns; Space or Return sorts by that column as a
// click does; Alt+Left and Alt+Right move the column; Shift+Left and
// Shift+Right narrow and widen it; the Menu key (or Shift+F10) opens its
// menu. Layout changes go through the shared layout with the window's undo
// manager (which may be null), one undo step per key.
class TrackTableHeaderKeys {
public:
    enum class Action { none, moveFocus, sort, moveColumn, resize };

    // One key press and the step it makes of a column's width.
    static constexpr double widthStep = 10;
    // What each column header says of its keys.
    static const QString keysHelp;

    TrackTableHeaderKeys(TrackTableLayoutState& layout, UndoManager* undoManager);

    // The column the keys are on: the one last chosen while it is shown, else
    // the shown column at its place (or the last one); none without columns.
    std::optional<TrackTableColumnID> focusedColumn() const;
    void setFocusedColumn(TrackTableColumnID column);

    // What `key` with `modifiers` does on the focused header; Action::none
    // when the key is not the header's (the window may take it).
    static Action actionFor(int key, Qt::KeyboardModifiers modifiers);
    // Acts on the key; a sort is answered through `sortOrder` (the order the
    // table should take) and left to the caller. Returns what it did.
    Action keyPressed(int key, Qt::KeyboardModifiers modifiers, const TrackSortOrder& current,
        TrackSortOrder* sortOrder);

private:
    TrackTableLayoutState& m_layout;
    QPointer<UndoManager> m_undoManager;
    std::optional<TrackTableColumnID> m_focused;
    // Where the focused column stood, for when it goes away.
    qsizetype m_focusedPosition = 0;
};

} // namespace kivo
