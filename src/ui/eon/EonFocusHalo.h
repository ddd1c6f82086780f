#pragma once

#include <QPointer>
#include <QWidget>

namespace kivo {

// The focus ring drawn round the outside of a control that paints itself to
// its edges (an Eon button): the control keeps its whole size and look, and
// the ring keeps clear of what it draws. A window-level layer over the
// control's place, there only while the control has the focus; clicks pass
// through. Where the control scrolls, the ring lives in the scroll area's
// viewport and is cut with it.
class EonFocusHalo : public QObject {
    Q_OBJECT
public:
    // The ring for `control`, whose shape has corners of `radius` (negative:
    // a circle or capsule). Owned by the control.
    EonFocusHalo(QWidget* control, double radius);
    ~EonFocusHalo() override;
    void setRadius(double radius);
    double radius() const { return m_radius; }
    // The layer that draws the ring while it shows, else null (for tests).
    QWidget* layer() const { return m_layer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void leave();
    void place();

    QWidget& m_control;
    double m_radius;
    QPointer<QWidget> m_layer;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace kivo
