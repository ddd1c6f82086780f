#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace kivo {

class TrackListTableView;

// What assistive technology sees of the song table, whose header and rows are
// painted: the header's cells (move grip, sort button with its direction and
// keys, resize handle), its restore and column-menu buttons, and each row
// (named by every shown column's text) with its play button, cells and edit
// button; as a table, its rows, columns and selected rows. The table's
// children are its songs alone, so a row's place among them is its place in
// the list: the header row sits just before the table, in the table's parent.
// Parts scrolled out of view are off screen. Null for any other object; meant
// for QAccessible::installFactory.
QAccessibleInterface* songTableAccessible(const QString& className, QObject* object);

// A row of `table` has the focus (none when `row` is -1).
void notifySongTableFocus(TrackListTableView* table, int row);
// The selection moved from row `left` to row `row` (either may be -1): each
// says whether it is selected now, and the table that its selection changed.
void notifySongTableSelection(TrackListTableView* table, int left, int row);

} // namespace kivo
