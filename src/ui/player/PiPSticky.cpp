/*
 * Reaches the X server through Qt's own xcb connection and marks a window sticky in two ways: a
 * property written on the window itself, and a client message sent to the root window. Both look
 * up atoms by name and quietly give up without a connection, a window or an atom. Built without
 * KALVANE_HAVE_XCB, both are empty.
 */
#include "ui/player/PiPSticky.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(KALVANE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstring>
#endif

namespace kalvane::pip {

#if defined(KALVANE_HAVE_XCB)
namespace {

xcb_connection_t *connection()
{
    // A build with xcb can still run on another platform plugin, so this is decided at run time.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    // xcb allocates the reply with malloc and leaves freeing it to the caller.
    free(reply);
    return a;
}

} // namespace

void prepareSticky(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    // EWMH reserves this value for "on all desktops".
    const uint32_t all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &all);
    xcb_flush(c);
}

void makeSticky(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return;
    // EWMH state requests go to the root window, here that of the first X screen.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = state;
    event.data.data32[0] = 1; // add
    event.data.data32[1] = sticky;
    event.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

#else

void prepareSticky(QWindow *) {}
void makeSticky(QWindow *) {}

#endif

} // namespace kalvane::pip
