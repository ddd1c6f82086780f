/*
 * Makes a small round close button of fixed size whose label is painted by paintLabel: a
 * hairline-edged disc, its surface as translucent as the look asks, under an "xmark" glyph; the
 * caller's label serves as both accessible name and tooltip.
 */
#include "ui/eon/EonCloseButton.h"

#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

EonCloseButton::EonCloseButton(
    const Look& look, const QString& objectName, const QString& label, QWidget* parent)
    : EonPressButton(parent)
    , m_look(look)
{
    // Width and height both equal the diameter, so the ellipse in paintLabel is a circle.
    setFixedSize(look.diameter, look.diameter);
    setFocusRingRadius(round);
    setObjectName(objectName);
    setAccessibleName(label);
    setToolTip(label);
}

void EonCloseButton::paintLabel(QPainter& painter, const QRectF& bounds)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(eonHairline(), 1));
    painter.setBrush(eonWithOpacity(eonSurfaceRaised(), m_look.discOpacity));
    // Inset by half a pixel so the 1-pixel hairline, centred on the outline, stays within the
    // bounds instead of being clipped at the edges.
    painter.drawEllipse(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    Symbols::paint(painter, bounds, u"xmark"_s, eonTextSecondary(),
        Symbols::sizeForTextSize(m_look.glyphTextSize));
}

} // namespace kivo
