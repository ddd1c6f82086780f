/*
 * Paints the keyboard focus ring for widgets that draw themselves. Every ring is gated by isShown;
 * paint and paintFor hand the drawing to the shared style painter, while paintAround builds its
 * own path so the band bends round floating panels. insideWindowOutline pulls a ring's rectangle
 * clear of the window outline.
 */
#include "ui/eon/EonFocusRing.h"

#include "ui/eon/EonStyleCommon.h"

#include "ui/eon/EonMetrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

namespace kivo {

bool EonFocusRing::isShown(const QWidget& widget)
{
    // A focused widget in a window whose last focus change came from a click shows no ring.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void EonFocusRing::paint(QPainter& painter, const QRectF& rect, double radius)
{
    eonstyle::paintFocusRing(&painter, rect, radius);
}

void EonFocusRing::paintAround(
    QPainter& painter, const QRect& rect, double radius, const QList<QRect>& panels)
{
    if (panels.isEmpty()) {
        paint(painter, rect, radius);
        return;
    }
    QPainterPath shown;
    shown.addRoundedRect(QRectF(rect), radius, radius);
    for (const QRect& panel : panels) {
        QPainterPath clear;
        // Each panel is cut out grown by eon::space2XS, with control corners, so the ring turns
        // round it a little clear of it.
        const double margin = eon::space2XS;
        clear.addRoundedRect(QRectF(panel).adjusted(-margin, -margin, margin, margin),
            eon::controlCornerRadius, eon::controlCornerRadius);
        shown = shown.subtracted(clear);
    }
    // Each band stroked on the outline and cut to its inside: its inner half
    // is the band, as wide as paint() draws it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shown, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    // The wider gap band is drawn first and the accent over it, leaving the dark band showing only
    // inside the accent.
    painter.setPen(QPen(gapColour(), 2 * (eonstyle::focusRingWidth + eonstyle::focusRingGap)));
    painter.drawPath(shown);
    painter.setPen(QPen(colour(), 2 * eonstyle::focusRingWidth));
    painter.drawPath(shown);
    painter.restore();
}

QRect EonFocusRing::insideWindowOutline(
    const QRect& rect, const QRect& inWindow, const QRect& windowRect)
{
    const int outline = eon::windowOutlineWidth;
    const QRect inside = inWindow & windowRect.adjusted(outline, outline, -outline, -outline);
    // If nothing remains inside the outline, rect stays as given; otherwise the kept part is
    // shifted back into rect's own coordinates.
    return inside.isEmpty() ? rect : inside.translated(rect.topLeft() - inWindow.topLeft());
}

QColor EonFocusRing::colour()
{
    return eonstyle::focusRingColour();
}

QColor EonFocusRing::gapColour()
{
    return eonstyle::focusRingGapColour();
}

void EonFocusRing::paintFor(QPainter& painter, const QWidget& widget, double radius)
{
    if (!isShown(widget)) {
        return;
    }
    const QRectF rect = widget.rect();
    paint(painter, rect, radius >= 0 ? radius : std::min(rect.width(), rect.height()) / 2);
}

} // namespace kivo
