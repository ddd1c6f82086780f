#pragma once

class QAccessibleInterface;
class QWidget;

namespace kivo {

class TrackListTableView;
class TrackTableHeaderView;

// The song table's header row as assistive technology sees it: per column a
// move grip, a sort button (its description the sort state, then the
// header's keys; focused while the keys are on it) and a resize handle, then
// the restore and column-menu buttons. It sits in the table's parent, just
// before the table, whose children are the songs alone.
QAccessibleInterface* songTableHeaderAccessible(TrackTableHeaderView* header);
// The widget that holds the song table: its children with the header row
// just before the table.
QAccessibleInterface* songTableBodyAccessible(QWidget* body, TrackListTableView* table);
// The column header at `position` says its new description (sort state,
// place, width) to a screen reader.
void notifyFocusedColumnDescription(TrackTableHeaderView* header, int position);

} // namespace kivo
