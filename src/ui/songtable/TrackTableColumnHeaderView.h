#pragma once

#include "ui/eon/EonSortLabel.h"
#include "ui/songtable/TrackTableColumnConfiguration.h"

#include <QRectF>
#include <optional>

class QPainter;

namespace kivo {

// The header cell of one column: the grip, the title (the column's symbol
// when collapsed) with the sort chevron, and the resize handle. The header
// row paints every cell itself; these are the cell's own looks.
struct TrackTableColumnHeaderView {
    // The move grip's width at the cell's leading edge.
    static double gripWidth(const TrackTableColumnConfiguration& column);
    // The resize handle at the trailing edge of a cell's `frame`.
    static QRectF resizeHandleRect(const QRectF& frame);
    // The title and chevron of an expanded column as its cell draws them, in
    // the room the cell leaves beside the grip and the resize handle.
    static EonSortLabel columnLabel(
        const TrackTableColumnConfiguration& column, std::optional<bool> sortedAscending);
    static double labelRoom(const TrackTableColumnConfiguration& column, bool sorted);
    // `frame` in the header row's content coordinates; `sortedAscending` is
    // set when the table is sorted by this column.
    static void paint(QPainter& painter, const TrackTableColumnConfiguration& column,
        const QRectF& frame, std::optional<bool> sortedAscending, bool hovering);
};

} // namespace kivo
