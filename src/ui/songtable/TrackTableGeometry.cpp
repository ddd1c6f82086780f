/*
 * Computes where the song table's cells sit across the content, and how far to scroll so that a
 * row shows, from the column layout and the fixed sizes in TrackTableGeometry. Column frames run
 * left to right after the padding and the play cell. The trailing cell is measured back from the
 * content's right edge, which contentWidth widens to the viewport when the columns are narrow.
 */
#include "ui/songtable/TrackTableGeometry.h"

#include "ui/songtable/TrackTableLayoutState.h"

#include <QAbstractItemView>
#include <algorithm>

namespace kivo {

double TrackTableGeometry::contentWidth(const TrackTableColumnLayout& columns, double viewportWidth)
{
    double total = TrackTableLayoutState::fixedRowWidth;
    for (const TrackTableColumnConfiguration& column : columns) {
        total += column.width;
    }
    return std::max(total, viewportWidth);
}

QList<QRectF> TrackTableGeometry::columnFrames(const TrackTableColumnLayout& columns, double height)
{
    QList<QRectF> frames;
    frames.reserve(columns.size());
    // The first column starts at 16 + 36 = 52; with widths 100 and 80, the frames start at x 52
    // and x 152.
    double x = padding + leadingCellWidth;
    for (const TrackTableColumnConfiguration& column : columns) {
        frames.append(QRectF(x, 0, column.width, height));
        x += column.width;
    }
    return frames;
}

QRectF TrackTableGeometry::leadingCell(double height)
{
    return QRectF(padding, 0, leadingCellWidth, height);
}

QRectF TrackTableGeometry::trailingCell(double contentWidth, double height)
{
    return QRectF(contentWidth - padding - trailingCellWidth, 0, trailingCellWidth, height);
}

int TrackTableGeometry::scrollValueShowing(int row, int hint, int value, int height)
{
    const int top = row * rowHeight;
    const int bottom = top + rowHeight;
    switch (QAbstractItemView::ScrollHint(hint)) {
    case QAbstractItemView::EnsureVisible:
        // Rows are 42 high, so row 3 spans y 126 to 168. In a view 100 high scrolled to 50,
        // EnsureVisible returns 68, the least scroll that shows the row's bottom.
        if (top < value) {
            return top;
        }
        return bottom > value + height ? bottom - height : value;
    case QAbstractItemView::PositionAtTop:
        return top;
    case QAbstractItemView::PositionAtBottom:
        return bottom - height;
    case QAbstractItemView::PositionAtCenter:
        return top - (height - rowHeight) / 2;
    }
    // A hint outside the enum leaves the scroll where it is.
    return value;
}

} // namespace kivo
