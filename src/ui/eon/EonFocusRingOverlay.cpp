/*
 * Keeps a click-through child over a scrolling widget and paints its focus ring there. Focus on
 * the owner starts watching every ancestor up to the window and their other children; any change
 * among them repaints, and each paint asks panelsOver which later-stacked siblings cover the
 * owner, so paintAround bends the ring round them.
 */
#include "ui/eon/EonFocusRingOverlay.h"

#include "ui/eon/EonFocusRing.h"

#include <QEvent>
#include <QPainter>

namespace kivo {

namespace {

// Whether `widget` draws over what is under it: the layers that only draw a
// ring or an outline let clicks through and are no panel.
bool isPanel(const QWidget& widget)
{
    return !widget.isWindow() && widget.isVisible()
        && !widget.testAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

EonFocusRingOverlay::EonFocusRingOverlay(QWidget* owner, double radius)
    : QWidget(owner)
    , m_owner(*owner)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(owner->rect());
    owner->installEventFilter(this);
}

QList<QRect> EonFocusRingOverlay::panelsOver() const
{
    QList<QRect> panels;
    const QWidget* branch = &m_owner;
    // At each level branch is the child on the path down to the owner; only siblings after it in
    // the child list are drawn over it.
    for (const QWidget* above = m_owner.parentWidget(); above && !branch->isWindow();
         branch = above, above = above->parentWidget()) {
        // Children later in the list are drawn over the branch that holds the owner.
        const QObjectList& stack = above->children();
        for (qsizetype i = stack.indexOf(const_cast<QWidget*>(branch)) + 1; i < stack.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(stack[i]);
            if (sibling && isPanel(*sibling)) {
                // Mapping through the window brings a sibling of any ancestor into this overlay's
                // coordinates; panels that miss the overlay are dropped.
                const QRect place(
                    mapFrom(window(), sibling->mapTo(window(), QPoint())), sibling->size());
                if (place.intersects(rect())) {
                    panels << place;
                }
            }
        }
    }
    return panels;
}

void EonFocusRingOverlay::watchPanels()
{
    forgetPanels();
    const QWidget* branch = &m_owner;
    for (QWidget* above = m_owner.parentWidget(); above && !branch->isWindow();
         branch = above, above = above->parentWidget()) {
        // Ancestors are watched for children coming and going, and the siblings beside each branch
        // for showing, moving, resizing and restacking.
        above->installEventFilter(this);
        m_watched << above;
        for (QObject* child : above->children()) {
            auto* sibling = qobject_cast<QWidget*>(child);
            if (sibling && sibling != branch && !sibling->isWindow()) {
                sibling->installEventFilter(this);
                m_watched << sibling;
            }
        }
    }
}

void EonFocusRingOverlay::forgetPanels()
{
    for (const QPointer<QWidget>& watched : std::as_const(m_watched)) {
        // The owner keeps the filter from the constructor, so its focus events still arrive once
        // the ring is gone.
        if (watched && watched != &m_owner) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
}

bool EonFocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_owner) {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // A panel made or gone (the queue is a new widget each time).
            if (event->type() == QEvent::ChildAdded) {
                // Only an added child needs a new filter; a removed one leaves a null QPointer
                // that forgetPanels skips.
                watchPanels();
            }
            update();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
            update();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::ChildAdded:
        // Above whatever the owner lays out later (its scroll bars, its header).
        setGeometry(m_owner.rect());
        raise();
        break;
    case QEvent::FocusIn:
        // Watching only while focused leaves the tree free of these filters whenever no ring can
        // show.
        watchPanels();
        update();
        break;
    case QEvent::FocusOut:
        forgetPanels();
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void EonFocusRingOverlay::paintEvent(QPaintEvent*)
{
    if (!EonFocusRing::isShown(m_owner)) {
        return;
    }
    QPainter painter(this);
    // Where the overlay sits in its window, so the ring is pulled in where the owner meets the
    // window's edge.
    const QRect inWindow(mapTo(window(), QPoint()), size());
    const QRect area = EonFocusRing::insideWindowOutline(rect(), inWindow, window()->rect());
    EonFocusRing::paintAround(painter, area, m_radius, panelsOver());
}

} // namespace kivo
