/*
 * Draws a 26-pixel square toolbar button as an info symbol over a rounded backdrop, and fades it
 * between a resting look and a hovered look. Entering or leaving the button restarts one 140 ms
 * animation. The animation runs from the current progress toward 1 or 0, and each step stores the
 * new progress and repaints. paintLabel then mixes the two looks by that progress.
 */
#include "app/AboutToolbarButton.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

QColor blend(const QColor& from, const QColor& to, double progress)
{
    // Linear interpolation per channel: progress 0 gives a, 1 gives b, and 0.25 between 0.2 and
    // 0.6 gives 0.3.
    const auto mix = [progress](float a, float b) { return a + (b - a) * float(progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

AboutToolbarButton::AboutToolbarButton(QWidget* parent)
    : EonPressButton(parent)
{
    setObjectName(u"aboutToolbarButton"_s);
    setFixedSize(26, 26);
    setAccessibleName(u"About KIVO VOVID"_s);
    setToolTip(u"About KIVO VOVID"_s);
    setCursor(Qt::ArrowCursor);
    setFocusRingRadius(eon::controlCornerRadius);
    m_hover.setDuration(140);
    m_hover.setEasingCurve(QEasingCurve::OutCubic);
    // The value is stored before update() so that the repaint it schedules reads the new progress.
    connect(&m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverProgress = value.toDouble();
        update();
    });
}

QString AboutToolbarButton::symbolName() const
{
    return u"info.circle"_s;
}

AboutToolbarButton::Look AboutToolbarButton::lookFor(bool isHovering)
{
    if (isHovering) {
        return { eonAccentBright(), eonWithOpacity(eonSurfaceRaised(), 0.86) };
    }
    // The resting fill is transparent, and paintLabel never reads it: the backdrop fades from
    // nothing to the hovered fill.
    return { eonTextSecondary(), QColor(Qt::transparent) };
}

void AboutToolbarButton::enterEvent(QEnterEvent* event)
{
    EonPressButton::enterEvent(event);
    animateHover();
}

void AboutToolbarButton::leaveEvent(QEvent* event)
{
    EonPressButton::leaveEvent(event);
    animateHover();
}

void AboutToolbarButton::animateHover()
{
    m_hover.stop();
    // Starting from the current progress, not from 0 or 1, lets a leave in the middle of a fade-in
    // turn back from where it is, with no jump.
    m_hover.setStartValue(m_hoverProgress);
    m_hover.setEndValue(isHovering() ? 1.0 : 0.0);
    m_hover.start();
}

void AboutToolbarButton::paintLabel(QPainter& painter, const QRectF& bounds)
{
    const Look rest = lookFor(false);
    const Look hovered = lookFor(true);
    QColor fill = hovered.fill;
    // Only the fill's alpha is scaled, so at progress 0.5 the backdrop has the hovered colour at
    // half the hovered alpha.
    fill.setAlphaF(hovered.fill.alphaF() * float(m_hoverProgress));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, eon::controlCornerRadius, eon::controlCornerRadius);
    Symbols::paint(painter, bounds, symbolName(),
        blend(rest.symbol, hovered.symbol, m_hoverProgress),
        Symbols::sizeForTextSize(eon::textCallout));
}

} // namespace kivo
