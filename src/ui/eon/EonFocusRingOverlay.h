#pragma once

#include "ui/eon/EonMetrics.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

// The focus ring round the whole of a widget that scrolls its content (a
// table, a scroll area): a child on top of it that follows its size and
// stays put while the content scrolls under it, shown while the widget has
// the keyboard's focus. Clicks pass through.
//
// The ring goes round what can be seen of the widget: where a panel floats
// over it (the queue, a reveal tab on the window's edge), the ring turns
// round the panel rather than running under it; where the widget meets the
// window's edge, the ring stands inside the window's outline, all of it one
// colour.
class EonFocusRingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit EonFocusRingOverlay(QWidget* owner, double radius = eon::controlCornerRadius);

    // What floats over the owner now, in this overlay's coordinates.
    QList<QRect> panelsOver() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Follows what may come to float over the owner while the ring shows.
    void watchPanels();
    void forgetPanels();

    QWidget& m_owner;
    double m_radius;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace kivo
