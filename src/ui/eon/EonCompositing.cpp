#include "ui/eon/EonCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace Qt::Literals::StringLiterals;

namespace kivo {

namespace {

// The screen number of the X display the program was started on ("host:0.1").
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

} // namespace

bool eonScreenBlendsTranslucentWindows()
{
    // Other platforms (Wayland, offscreen grabs) always blend.
    if (QGuiApplication::platformName() != u"xcb") {
        return true;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return true;
    }
    // A compositing manager owns this selection while it runs (EWMH).
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    bool blends = false;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        blends = owner && owner->owner != XCB_NONE;
        std::free(owner);
    }
    std::free(atom);
    return blends;
}

} // namespace kivo
