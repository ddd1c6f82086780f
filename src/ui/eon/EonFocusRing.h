#pragma once

#include <QColor>
#include <QList>
#include <QRect>

class QPainter;
class QRectF;
class QWidget;

namespace kivo {

// The accent ring of the control that has the keyboard focus. It shows only
// while the focus came from the keyboard (Tab, Shift+Tab, a shortcut): the
// Eon style marks the window when it does and unmarks it on a click, so a
// control clicked into shows no ring. Widgets that draw themselves paint it
// here; the style's own controls paint the same ring.
struct EonFocusRing {
    // `widget` has the focus and its window's focus came from the keyboard.
    static bool isShown(const QWidget& widget);
    // The ring just inside `rect`, with corners of `radius`.
    static void paint(QPainter& painter, const QRectF& rect, double radius);
    // The ring round `widget`'s whole rectangle, when isShown(), with the
    // corners of the widget's own shape; a negative `radius` for a circle or
    // capsule. (A control that paints to its edges takes EonFocusHalo.)
    static void paintFor(QPainter& painter, const QWidget& widget, double radius);
    // The ring just inside `rect` as it shows round `panels` floating over
    // part of it: it turns round each, a little clear of it, rather than
    // running under it.
    static void paintAround(
        QPainter& painter, const QRect& rect, double radius, const QList<QRect>& panels);
    // `rect`, which lies at `inWindow` in a window of `windowRect`, kept
    // inside the window's outline: a ring drawn there is not half covered
    // by it.
    static QRect insideWindowOutline(
        const QRect& rect, const QRect& inWindow, const QRect& windowRect);
    // The ring's band along the edge, and the dark band inside it that parts
    // it from the control.
    static QColor colour();
    static QColor gapColour();
};

} // namespace kivo
