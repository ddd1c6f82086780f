/*
 * Shows the song list's title as a label that wraps onto at most maxLines lines and elides only
 * the last one. Layouts learn the needed height through heightForWidth, which counts the lines
 * linesFor produces at a given width. paintEvent draws the same lines at the label's own width,
 * centred as a block. setTitle and every resize recompute whether the title is cut, and keep the
 * full text in the tooltip only while it is.
 */
#include "ui/songtable/TrackListTitle.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace kivo {

TrackListTitle::TrackListTitle(QWidget* parent)
    : QLabel(parent)
{
    // Height-for-width lets the enclosing layout give the label more height when a narrower width
    // makes the title wrap onto more lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TrackListTitle::setTitle(const QString& title)
{
    setText(title);
    setAccessibleName(title);
    updateToolTip();
}

QStringList TrackListTitle::linesFor(int width, bool* cut) const
{
    if (cut) {
        *cut = false;
    }
    const QString title = text();
    // No text or no width gives no lines; heightForWidth still reserves one line's height.
    if (title.isEmpty() || width <= 0) {
        return {};
    }
    // Words stay whole where they fit; a word wider than the line is broken.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(title, font());
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 3, a title that would need five lines keeps the first two as laid out, and
        // the third takes the text of lines three to five.
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes the rest, cut if it does not fit.
            const QString rest = title.mid(line.textStart()).trimmed();
            lines << fontMetrics().elidedText(rest, Qt::ElideRight, width);
            if (cut) {
                *cut = lines.last() != rest;
            }
            break;
        }
        lines << title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize TrackListTitle::sizeHint() const
{
    // The preferred size is the whole title on one line, while a minimum width of zero lets the
    // layout squeeze it into wrapping.
    return { fontMetrics().horizontalAdvance(text()), fontMetrics().height() };
}

QSize TrackListTitle::minimumSizeHint() const
{
    return { 0, fontMetrics().height() };
}

int TrackListTitle::heightForWidth(int width) const
{
    return fontMetrics().height() * int(std::max<qsizetype>(1, linesFor(width).size()));
}

void TrackListTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QStringList lines = shownLines();
    const int lineHeight = fontMetrics().height();
    // The lines are centred vertically as a block in whatever height the layout gave the label.
    int top = (height() - lineHeight * int(lines.size())) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(0, top, width(), lineHeight),
            int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
            line);
        top += lineHeight;
    }
}

void TrackListTitle::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Whether the title is cut depends on the width, and isCut reads the tooltip, so the tooltip
    // is recomputed after every resize.
    updateToolTip();
}

void TrackListTitle::updateToolTip()
{
    bool cut = false;
    linesFor(width(), &cut);
    const QString tip = cut ? text() : QString();
    if (toolTip() != tip) {
        setToolTip(tip);
    }
}

} // namespace kivo
