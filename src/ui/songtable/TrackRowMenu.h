#pragma once

class QMenu;

namespace kivo {

class TrackListTableView;

// The context menu of a row of the song table, owned by the table, its items
// handed to the table's callbacks. The list may be re-sorted or changed while
// the menu is open: an item acts on the row that shows the same song at the
// same place, else on the song's first row, else on nothing.
QMenu* buildTrackRowMenu(TrackListTableView& table, int row);

} // namespace kivo
