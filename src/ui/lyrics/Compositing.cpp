/*
 * Reports whether windows are composited. On any Wayland platform the answer is always yes. On X11
 * it is yes when some client owns the compositing-manager selection for screen 0. The answer is no
 * without an X connection, when an XCB reply fails, or in a build without XCB.
 */
#include "Compositing.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#ifdef LYALBUM_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace lyalbum::ui {

bool compositorRunning() {
    const QString platform = QGuiApplication::platformName();
    // Every Wayland compositor composites.
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
#ifdef LYALBUM_HAS_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    xcb_connection_t* connection = x11->connection();
    // Only screen 0's selection is asked about, whatever screen the windows use.
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    // XCB allocates replies with malloc, so they are released with free; free ignores a null
    // reply.
    std::free(owner);
    std::free(atom);
    return running;
#else
    return false;
#endif
}

} // namespace lyalbum::ui
