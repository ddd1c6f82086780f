/*
 * Lays out and paints the Eon style's scroll bars and sliders from a QStyleOptionSlider.
 * scrollBarPart and sliderPart compute each sub-control's rectangle from the option's range, page
 * step and position. paintScrollBar and paintSlider ask those same functions for the thumb, handle
 * and groove, so hit testing and painting share one geometry. A scroll bar has no arrow buttons,
 * only a groove, a thumb and the pages either side of it. A slider's handle stays in from the ends
 * by the focus margin, and its groove is filled in the accent up to the handle.
 */
#include "ui/eon/EonStyleSliders.h"

#include "ui/eon/EonPalette.h"
#include "ui/eon/EonStyle.h"
#include "ui/eon/EonStyleCommon.h"

#include <QPainter>
#include <QStyleOption>

namespace kivo::eonstyle {

QRect scrollBarPart(const QStyleOptionSlider* bar, QStyle::SubControl part)
{
    const QRect& r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    // With no range the thumb fills the whole bar.
    int thumb = length;
    if (bar->maximum != bar->minimum) {
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // The thumb's length is the page's share of the whole scrolled extent, computed in 64 bits
        // so the product and the range cannot overflow int. For example, minimum 0, maximum 900,
        // page step 100 and a 200-pixel bar give 100 × 200 / (900 + 100) = 20.
        thumb = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
        // The thumb is raised to scrollBarMinimumThumb. std::min keeps that lower bound no higher
        // than the bar's length on a very short bar, as std::clamp requires low ≤ high.
        thumb = std::clamp(thumb, std::min(EonStyle::scrollBarMinimumThumb, length), length);
    }
    // The start moves over the room the thumb leaves, length − thumb, so at the maximum the thumb
    // ends flush with the bar's far end.
    const int start = QStyle::sliderPositionFromValue(
        bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
    // Maps an offset and a size along the bar to a rect that spans the bar's full thickness, in
    // either orientation.
    const auto span = [&](int from, int size) {
        return horizontal ? QRect(r.x() + from, r.y(), size, r.height())
                          : QRect(r.x(), r.y() + from, r.width(), size);
    };
    switch (part) {
    case QStyle::SC_ScrollBarGroove:
        return r;
    case QStyle::SC_ScrollBarSlider:
        return span(start, thumb);
    case QStyle::SC_ScrollBarSubPage:
        return span(0, start);
    case QStyle::SC_ScrollBarAddPage:
        // The add page runs from the thumb's end to the bar's end, and the sub page runs from the
        // bar's start to the thumb. Together with the thumb they cover the groove exactly.
        return span(start + thumb, length - start - thumb);
    default:
        // No arrow buttons.
        return {};
    }
}

void paintScrollBar(QPainter* painter, const QStyleOptionSlider* bar)
{
    // Nothing to scroll: nothing to show.
    if (bar->minimum == bar->maximum) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const double inset = 2.5;
    // The thumb is narrowed by 2.5 across and 1 along so it floats inside the bar. A radius of
    // half its shorter side makes both ends full semicircles.
    thumb = bar->orientation == Qt::Horizontal ? thumb.adjusted(1, inset, -1, -inset)
                                               : thumb.adjusted(inset, 1, -inset, -1);
    // The thumb is brighter only while the pointer is over or pressing the thumb itself, not
    // anywhere else on the bar.
    const bool hot = (bar->activeSubControls & QStyle::SC_ScrollBarSlider)
        && (bar->state & (QStyle::State_MouseOver | QStyle::State_Sunken));
    double opacity = hot ? 0.9 : 0.6;
    if (!isEnabled(bar)) {
        opacity *= disabledOpacity;
    }
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(eonWithOpacity(eonTextTertiary(), opacity));
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

QRect sliderPart(const QStyleOptionSlider* slider, QStyle::SubControl part)
{
    // The handle travels short of the ends by its focus ring's width, so the
    // ring round it is whole at the minimum and the maximum too.
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int margin = sliderFocusMargin;
    const QRect r = horizontal ? slider->rect.adjusted(margin, 0, -margin, 0)
                               : slider->rect.adjusted(0, margin, 0, -margin);
    // The groove and any other part get the inset rect.
    if (part != QStyle::SC_SliderHandle) {
        return r;
    }
    const int side = EonStyle::sliderHandleSize;
    // Clamped to 0 so a slider shorter than its handle does not give a negative span.
    const int travel = std::max(0, (horizontal ? r.width() : r.height()) - side);
    // Vertical sliders pass the opposite of upsideDown, so by default their minimum sits at the
    // bottom.
    const int position = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum,
        slider->sliderPosition, travel, horizontal ? slider->upsideDown : !slider->upsideDown);
    // The handle is centred across the slider. For a 20-pixel-high slider, center().y() is 9, and
    // a 16-pixel handle starts at 9 − 8 + 1 − 0 = 2, leaving two pixels above and two below.
    return horizontal
        ? QRect(r.x() + position, r.center().y() - side / 2 + 1 - side % 2, side, side)
        : QRect(r.center().x() - side / 2 + 1 - side % 2, r.y() + position, side, side);
}

void paintSlider(QPainter* painter, const QStyleOptionSlider* slider)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!isEnabled(slider)) {
        painter->setOpacity(disabledOpacity);
    }
    const QRectF handle = sliderPart(slider, QStyle::SC_SliderHandle);
    const QRectF r = sliderPart(slider, QStyle::SC_SliderGroove);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const double thickness = EonStyle::sliderGrooveThickness;
    const double half = EonStyle::sliderHandleSize / 2.0;
    // The groove runs between the handle's centres at the two ends, half a handle in from each end
    // of the inset rect, and is centred across on the handle.
    const QRectF groove = horizontal ? QRectF(r.left() + half, handle.center().y() - thickness / 2,
                              r.width() - 2 * half, thickness)
                                     : QRectF(handle.center().x() - thickness / 2, r.top() + half,
                                         thickness, r.height() - 2 * half);
    painter->setPen(Qt::NoPen);
    painter->setBrush(eonWithOpacity(eonTextTertiary(), 0.35));
    painter->drawRoundedRect(groove, thickness / 2, thickness / 2);
    // The filled part runs from the minimum to the handle.
    QRectF filled = groove;
    // Which end gets cut follows the value direction used by sliderPart. Vertical sliders fill
    // from the bottom up to the handle unless upsideDown is set.
    if (horizontal) {
        if (slider->upsideDown) {
            filled.setLeft(handle.center().x());
        } else {
            filled.setRight(handle.center().x());
        }
    } else if (slider->upsideDown) {
        filled.setBottom(handle.center().y());
    } else {
        filled.setTop(handle.center().y());
    }
    painter->setBrush(eonAccent());
    painter->drawRoundedRect(filled, thickness / 2, thickness / 2);
    painter->setBrush(eonAccentBright());
    painter->setPen(QPen(eonAccent(), 1));
    painter->drawEllipse(handle.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
    // Drawn after restore, so the disabled opacity does not apply to it. The ring grows the handle
    // by the focus margin, which is exactly the room sliderPart left at each end.
    if (showsKeyboardFocus(slider)) {
        const double m = sliderFocusMargin;
        paintFocusRing(painter, handle.adjusted(-m, -m, m, m), half + m);
    }
}

} // namespace kivo::eonstyle
