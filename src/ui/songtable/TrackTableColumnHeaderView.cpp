/*
 * Draws one column's header cell and measures its parts. gripWidth and resizeHandleRect fix the
 * grip at the cell's leading edge and the handle at its trailing edge, labelRoom gives the width
 * left between them, and columnLabel lays out the title with its sort chevron in that room. paint
 * uses them in order, clipped to the cell's frame: the hover fill, the grip, the title (or a
 * collapsed column's symbol) aligned as the column's cells are, the chevron right after it, then
 * the handle. The painter's state is saved and restored around it, so the header row can paint one
 * cell after another.
 */
#include "ui/songtable/TrackTableColumnHeaderView.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"
#include "ui/songtable/TrackTableColumn.h"
#include "ui/songtable/TrackTableGeometry.h"

#include <QPainter>

namespace kivo {

namespace {

constexpr double rowHeight = TrackTableGeometry::headerRowHeight;
constexpr double handleWidth = 5;
constexpr double handleHeight = 20;

// The chevron at this glyph size is about as wide as the design's 8-point
// one; the default widths were drawn for that.
constexpr double chevronSize = 8;
constexpr double chevronSpacing = 3;

// Collapsed cells draw a symbol rather than text, so they drop the letter spacing that expanded
// titles get.
QFont labelFont(bool collapsed)
{
    QFont font = eonMonoFont(eon::textCaption, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, collapsed ? 0 : 0.6);
    return font;
}

} // namespace

double TrackTableColumnHeaderView::gripWidth(const TrackTableColumnConfiguration& column)
{
    return column.isCollapsed ? 14 : 18;
}

QRectF TrackTableColumnHeaderView::resizeHandleRect(const QRectF& frame)
{
    // Centred in the header row's height: with a 30-point row and a 20-point handle it spans y 5
    // to 25 and the last 5 points of the frame's width.
    return QRectF(
        frame.right() - handleWidth, (rowHeight - handleHeight) / 2, handleWidth, handleHeight);
}

double TrackTableColumnHeaderView::labelRoom(
    const TrackTableColumnConfiguration& column, bool sorted)
{
    // Trailing titles keep clear of the resize handle, as the cells below do;
    // a sorted one's chevron may run under the handle's thin line.
    const bool trailing = contentAlignment(column.id) & Qt::AlignRight;
    // For a right-aligned, unsorted 100-point column the room is 100 − 18 − 5 = 77; sorted, it is
    // 82. A column narrower than its grip and inset gets 0, never a negative room.
    const double inset = trailing && !sorted ? TrackTableGeometry::trailingTextInset : 0;
    return std::max(0.0, column.width - gripWidth(column) - inset);
}

EonSortLabel TrackTableColumnHeaderView::columnLabel(
    const TrackTableColumnConfiguration& column, std::optional<bool> sortedAscending)
{
    // An empty chevron name stands for an unsorted column; otherwise up means ascending and down
    // means descending.
    const QString chevron = !sortedAscending ? QString()
        : *sortedAscending                   ? QStringLiteral("chevron.up")
                                             : QStringLiteral("chevron.down");
    // The room depends on whether the column is sorted, so a sorted label may be laid out up to
    // the inset wider than an unsorted one.
    return EonSortLabel::layout(labelFont(false), title(column.id),
        labelRoom(column, sortedAscending.has_value()), chevron, chevronSize, chevronSpacing);
}

void TrackTableColumnHeaderView::paint(QPainter& painter,
    const TrackTableColumnConfiguration& column, const QRectF& frame,
    std::optional<bool> sortedAscending, bool hovering)
{
    const bool sorted = sortedAscending.has_value();
    painter.save();
    // The clip keeps a long title or the hover fill from spilling into the neighbouring cell.
    painter.setClipRect(frame);
    if (hovering) {
        painter.fillRect(frame, eonWithOpacity(eonSurfaceRaised(), 0.46));
    }
    // The grip and every part below use y 0 and the row's height rather than the frame's top.
    const QRectF grip(frame.left(), 0, gripWidth(column), rowHeight);
    Symbols::paint(painter, grip, QStringLiteral("line.3.horizontal"),
        hovering ? eonWithOpacity(eonAccent(), 0.8) : eonWithOpacity(eonTextTertiary(), 0.55),
        Symbols::sizeForTextSize(8));

    const QColor color = sorted ? eonAccent() : eonTextTertiary();
    const Qt::Alignment alignment = contentAlignment(column.id);
    // The area starts after the grip and is labelRoom wide, so an unsorted right-aligned title
    // ends trailingTextInset before the frame's right edge.
    const QRectF area(frame.left() + grip.width(), 0, labelRoom(column, sorted), rowHeight);
    const QString chevron = sorted
        ? (*sortedAscending ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"))
        : QString();
    EonSortLabel label;
    // A collapsed column shows its symbol instead of a title. The label is laid out with no text,
    // and then its text width is set to the symbol's size, so the alignment below places the
    // symbol and the chevron together.
    if (column.isCollapsed) {
        label = EonSortLabel::layout(
            labelFont(true), QString(), area.width(), chevron, chevronSize, chevronSpacing);
        label.textWidth = Symbols::sizeForTextSize(eon::textCaption);
    } else {
        label = columnLabel(column, sortedAscending);
    }
    const double contentWidth = label.textWidth;
    const double labelWidth = label.width();
    double left = area.left();
    // Alignment follows the column's cells. For example, a right-aligned label 40 wide in an area
    // ending at x 180 starts at x 140; a centred one sits half on each side of the area's middle.
    if (alignment & Qt::AlignRight) {
        left = area.right() - labelWidth;
    } else if (alignment & Qt::AlignHCenter) {
        left = area.center().x() - labelWidth / 2;
    }
    // content covers only the text or symbol; the chevron goes label.spacing past its right edge.
    const QRectF content(left, 0, contentWidth, rowHeight);
    if (column.isCollapsed) {
        Symbols::paint(painter, content, symbolName(column.id), color, contentWidth);
    } else {
        painter.setFont(label.font);
        painter.setPen(color);
        painter.drawText(content.adjusted(0, 0, 1, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
    }
    if (sorted) {
        Symbols::paint(painter,
            QRectF(content.right() + label.spacing, 0, label.chevronWidth, rowHeight), chevron,
            color, chevronSize);
    }
    // The handle is painted last, so a sorted column's chevron that reaches into the handle lies
    // beneath it.
    painter.fillRect(resizeHandleRect(frame),
        hovering ? eonWithOpacity(eonAccent(), 0.55) : eonWithOpacity(eonHairline(), 0.7));
    painter.restore();
}

} // namespace kivo
