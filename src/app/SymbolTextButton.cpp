/*
 * Paints a symbol followed by its words, centred together, in the plain, bordered or prominent
 * style; the prominent style fills a plate with the tint and draws the label in the canvas colour.
 * sizeHint and paintLabel measure the same symbol size, gap and text, so the hint leaves room for
 * what is painted.
 */
#include "app/SymbolTextButton.h"

#include "ui/eon/EonFonts.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonPalette.h"
#include "ui/eon/Symbols.h"

#include <QEvent>
#include <QPainter>

namespace kivo {

SymbolTextButton::SymbolTextButton(const QString& symbolName, const QString& text, double textSize,
    Style style, const QColor& tint, QWidget* parent)
    : EonPressButton(parent)
    , m_symbol(symbolName)
    , m_text(text)
    , m_font(eonFont(textSize, QFont::DemiBold))
    , m_symbolSize(Symbols::sizeForTextSize(textSize))
    , m_style(style)
    , m_tint(tint)
{
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The focus ring's radius follows the shape the style draws: the plate for prominent, the
    // control radius otherwise.
    setFocusRingRadius(
        style == Style::prominent ? eon::plateCornerRadius : eon::controlCornerRadius);
}

void SymbolTextButton::setMinimumButtonWidth(int width)
{
    m_minimumWidth = width;
    // updateGeometry makes layouts ask for sizeHint again; only the bordered and prominent styles
    // use this minimum.
    updateGeometry();
}

QSize SymbolTextButton::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    const int content = qCeil(m_symbolSize) + gap + metrics.horizontalAdvance(m_text);
    if (m_style == Style::plain) {
        // Room round the words that keeps them clear of the focus ring.
        return { content + 8, std::max(metrics.height(), qCeil(m_symbolSize)) + 6 };
    }
    // Bordered and prominent buttons get 12 on each side and never go below the minimum width;
    // content of 80 with a minimum of 120 gives 120.
    return { std::max(m_minimumWidth, content + 24), metrics.height() + 14 };
}

void SymbolTextButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Repaints on enable changes because paintLabel dims a disabled button.
        update();
    }
    EonPressButton::changeEvent(event);
}

void SymbolTextButton::paintLabel(QPainter& painter, const QRectF& bounds)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        // Multiplied rather than set, so any opacity already on the painter is kept.
        painter.setOpacity(painter.opacity() * 0.42);
    }
    QColor label = m_tint;
    if (m_style == Style::prominent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint);
        painter.drawRoundedRect(
            bounds.adjusted(0.5, 0.5, -0.5, -0.5), eon::plateCornerRadius, eon::plateCornerRadius);
        label = eonCanvas();
    } else if (m_style == Style::bordered) {
        painter.setPen(QPen(eonWithOpacity(m_tint, 0.42), 1));
        painter.setBrush(eonWithOpacity(m_tint, 0.14));
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), eon::controlCornerRadius,
            eon::controlCornerRadius);
    }
    const QFontMetricsF metrics(m_font);
    const double width = m_symbolSize + gap + metrics.horizontalAdvance(m_text);
    // Symbol and words are centred as one run: a bounds centre of 60 and a width of 80 start the
    // run at 20.
    double x = bounds.center().x() - width / 2;
    Symbols::paint(painter, QRectF(x, bounds.top(), m_symbolSize, bounds.height()), m_symbol, label,
        m_symbolSize);
    x += m_symbolSize + gap;
    painter.setFont(m_font);
    painter.setPen(label);
    painter.drawText(
        QRectF(x, bounds.top(), width, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace kivo
