#include "ui/eon/EonFocusHalo.h"

#include "ui/eon/EonFocusRing.h"
#include "ui/eon/EonMetrics.h"
#include "ui/eon/EonStyleCommon.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace kivo {

namespace {

// Draws the ring round the control's place, which it covers with a margin of
// the ring's width on every side.
class HaloLayer : public QWidget {
public:
    HaloLayer(const QWidget& control, const double& radius, QWidget* host)
        : QWidget(host)
        , m_control(control)
        , m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!EonFocusRing::isShown(m_control)) {
            return;
        }
        const QRectF area = rect();
        const double round = std::min(area.width(), area.height()) / 2;
        const double radius
            = m_radius < 0 ? round : std::min(m_radius + eonstyle::focusRingOutset, round);
        QPainter painter(this);
        EonFocusRing::paint(painter, area, radius);
    }

private:
    const QWidget& m_control;
    const double& m_radius;
};

// Where the ring is drawn: the scroll area's viewport that shows the control,
// else its window.
QWidget* hostFor(QWidget& control)
{
    for (QWidget* above = control.parentWidget(); above; above = above->parentWidget()) {
        if (above->isWindow()) {
            return above;
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above->parentWidget());
            area && area->viewport() == above) {
            return above;
        }
    }
    return nullptr;
}

} // namespace

EonFocusHalo::EonFocusHalo(QWidget* control, double radius)
    : QObject(control)
    , m_control(*control)
    , m_radius(radius)
{
    control->installEventFilter(this);
}

EonFocusHalo::~EonFocusHalo()
{
    // The layer lives in another widget and reads the control as it paints.
    leave();
}

void EonFocusHalo::setRadius(double radius)
{
    m_radius = radius;
    if (m_layer) {
        m_layer->update();
    }
}

bool EonFocusHalo::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == &m_control) {
            follow();
        }
        break;
    case QEvent::FocusOut:
        if (watched == &m_control) {
            leave();
        }
        break;
    case QEvent::Hide:
        if (watched == &m_control) {
            leave();
        } else {
            place();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void EonFocusHalo::follow()
{
    QWidget* host = hostFor(m_control);
    if (!host) {
        return;
    }
    leave();
    m_layer = new HaloLayer(m_control, m_radius, host);
    // Every widget between the control and the layer moves the control's place.
    for (QWidget* above = m_control.parentWidget(); above && above != host;
         above = above->parentWidget()) {
        above->installEventFilter(this);
        m_watched.append(above);
    }
    place();
}

void EonFocusHalo::leave()
{
    for (const QPointer<QWidget>& above : std::as_const(m_watched)) {
        if (above) {
            above->removeEventFilter(this);
        }
    }
    m_watched.clear();
    delete m_layer;
}

void EonFocusHalo::place()
{
    if (!m_layer) {
        return;
    }
    if (!m_control.isVisibleTo(m_layer->parentWidget()) || !m_control.hasFocus()) {
        m_layer->hide();
        return;
    }
    const int outset = eonstyle::focusRingOutset;
    const QWidget& host = *m_layer->parentWidget();
    const QRect place(m_control.mapTo(&host, QPoint()), m_control.size());
    QRect ring = place.adjusted(-outset, -outset, outset, outset);
    // A control at the window's edge (a tab flush with it, a button at its
    // top) has its ring drawn over its own edge there rather than cut off,
    // inside the window's outline.
    if (host.rect().contains(place)) {
        const int outline = host.isWindow() ? eon::windowOutlineWidth : 0;
        ring &= host.rect().adjusted(outline, outline, -outline, -outline);
    }
    m_layer->setGeometry(ring);
    m_layer->show();
    m_layer->raise();
}

} // namespace kivo
