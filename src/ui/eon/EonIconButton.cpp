/*
 * A round, fixed-size press button that shows a symbol. forState picks its colours from whether it
 * is active and hovered, paintLabel draws the disc and the symbol, and the accessible name follows
 * the label or, without one, the symbol's name, announced anew while the button holds the focus.
 */
#include "ui/eon/EonIconButton.h"

#include "platform/AccessibilityBusEvents.h"

#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"

#include <QAccessible>
#include <QPainter>

namespace kivo {

namespace {
constexpr double iconTextSize = 14;
} // namespace

EonIconButtonLook EonIconButtonLook::forState(bool isActive, bool isHovering)
{
    EonIconButtonLook look;
    // Active: accent icon on the accent wash; hovered: the raised surface at 92% opacity; idle: a
    // transparent fill and no outline, leaving only the icon.
    look.icon = isActive ? eonAccent() : eonTextSecondary();
    look.fill
        = isActive ? eonAccentWash() : eonWithOpacity(eonSurfaceRaised(), isHovering ? 0.92 : 0.0);
    look.outline
        = (isActive || isHovering) ? eonWithOpacity(eonAccent(), 0.34) : QColor(Qt::transparent);
    return look;
}

EonIconButton::EonIconButton(const QString& symbolName, int size, bool isActive,
    std::optional<QString> accessibilityLabel, QWidget* parent)
    : EonPressButton(parent)
    , m_symbolName(symbolName)
    , m_isActive(isActive)
    , m_accessibilityLabel(std::move(accessibilityLabel))
{
    setFixedSize(size, size);
    setFocusRingRadius(round);
    updateAccessibleName();
}

void EonIconButton::setSymbolName(const QString& name)
{
    m_symbolName = name;
    updateAccessibleName();
    update();
}

void EonIconButton::setActive(bool active)
{
    m_isActive = active;
    // Sends the state change a screen reader speaks, only when it changes.
    if (isCheckable()) {
        setChecked(active);
    }
    update();
}

void EonIconButton::setTogglesState(bool toggles)
{
    setCheckable(toggles);
    // Turning toggling on checks the button only if it is already active; turning it off clears
    // the check.
    setChecked(toggles && m_isActive);
}

void EonIconButton::setAccessibilityLabel(std::optional<QString> label)
{
    m_accessibilityLabel = std::move(label);
    updateAccessibleName();
}

void EonIconButton::updateAccessibleName()
{
    const QString name = m_accessibilityLabel.value_or(m_symbolName);
    // Compared first, so setting the same name sends no event.
    if (accessibleName() != name) {
        setAccessibleName(name);
        // The bridge's own event leaves the new name out, so a screen reader
        // would not say it for the focused button.
        if (hasFocus()) {
            AccessibilityBusEvents::sendNameChanged(QAccessible::queryAccessibleInterface(this));
        }
    }
}

void EonIconButton::paintLabel(QPainter& painter, const QRectF& bounds)
{
    const EonIconButtonLook colours = look();
    // Half a pixel in, so the one-pixel outline falls on whole pixels within bounds.
    const QRectF circle = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // A wholly transparent outline is drawn with no pen at all.
    painter.setPen(colours.outline.alpha() ? QPen(colours.outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(colours.fill);
    painter.drawEllipse(circle);
    Symbols::paint(
        painter, bounds, m_symbolName, colours.icon, Symbols::sizeForTextSize(iconTextSize));
}

} // namespace kivo
