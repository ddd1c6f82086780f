/*
 * Gives each Eon button a shared press animation: the pressed and released signals start a
 * QVariantAnimation from the current progress toward 1 or 0, each step stores m_pressProgress and
 * repaints, and paintEvent passes that progress to paintPressed, which shrinks and dims the
 * painter before the subclass's paintLabel draws. Hover is tracked in the enter and leave events,
 * and a focus halo is created with a control's corner radius.
 */
#include "ui/eon/EonPressButtonStyle.h"

#include "ui/eon/EonFocusHalo.h"

#include <QEnterEvent>
#include <QPainter>

namespace kivo {

void EonPressButtonStyle::apply(QPainter& painter, const QRectF& bounds, double progress)
{
    // Translating to the centre, scaling and translating back scales about the centre rather than
    // the corner. Example: progress 0.5 gives scale 0.96 and opacity 0.89.
    const QPointF centre = bounds.center();
    painter.translate(centre);
    painter.scale(scale(progress), scale(progress));
    painter.translate(-centre);
    // Multiplied, so the disabled opacity set in paintEvent is kept: disabled and fully pressed
    // gives 0.35 × 0.78 = 0.273.
    painter.setOpacity(painter.opacity() * opacity(progress));
}

EonPressButton::EonPressButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_focusRing(new EonFocusHalo(this, eon::controlCornerRadius))
{
    setAttribute(Qt::WA_Hover);
    // Tab reaches them, a click does not take the focus: it stays (with the
    // arrow keys) where it was, as with the desktop's own toolbar buttons.
    setFocusPolicy(Qt::TabFocus);
    m_animation.setDuration(EonPressButtonStyle::durationMs);
    m_animation.setEasingCurve(QEasingCurve::OutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pressProgress = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void EonPressButton::animatePress(bool down)
{
    // Starting from the current progress, a release during the press eases back from where it is
    // instead of jumping; released at 0.4, it runs from 0.4 to 0 over the full duration.
    m_animation.stop();
    m_animation.setStartValue(m_pressProgress);
    m_animation.setEndValue(down ? 1.0 : 0.0);
    m_animation.start();
}

void EonPressButton::setFocusRingRadius(double radius)
{
    m_focusRing->setRadius(radius);
}

double EonPressButton::focusRingRadius() const
{
    return m_focusRing->radius();
}

void EonPressButton::setPressAnimation(int durationMs, const QEasingCurve& curve)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(curve);
}

void EonPressButton::paintPressed(QPainter& painter, const QRectF& bounds, double progress)
{
    EonPressButtonStyle::apply(painter, bounds, progress);
    paintLabel(painter, bounds);
}

void EonPressButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(EonPressButtonStyle::disabledOpacity);
    }
    // The whole widget is the bounds the label is scaled about.
    paintPressed(painter, rect(), m_pressProgress);
}

void EonPressButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EonPressButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kivo
