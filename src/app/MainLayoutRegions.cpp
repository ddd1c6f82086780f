/*
 * Small widgets for the main layout: an antialiased accent outline drawn just inside the window's
 * rounded edge, a one-pixel line filled with the palette's hairline colour, and a named region
 * that runs a callback on every resize so its owner can place its overlays again.
 */
#include "app/MainLayoutRegions.h"

#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"

#include <QPainter>

namespace kivo {

WindowOutline::WindowOutline(QWidget* parent)
    : QWidget(parent)
{
    // The outline covers the whole window, so clicks must reach the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void WindowOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(eonAccentGlow(), 1));
    painter.setBrush(Qt::NoBrush);
    // An inset of 1.5 centres the one-pixel pen on pixel row and column 1, so the stroke stays
    // whole and crisp inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), eon::windowCornerRadius,
        eon::windowCornerRadius);
}

Hairline::Hairline(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), eonHairline());
}

PlacingRegion::PlacingRegion(const QString& name, QWidget* parent, std::function<void()> onResize)
    : QWidget(parent)
    , m_onResize(std::move(onResize))
{
    setObjectName(name);
}

void PlacingRegion::resizeEvent(QResizeEvent*)
{
    // The callback must be set: calling an empty std::function throws std::bad_function_call.
    m_onResize();
}

} // namespace kivo
