#include "platform/x11/DisplayConnection.h"

#include "platform/x11/internal/Xcb.h"

#include <cstdlib>

#include <X11/Xlib.h>

namespace lv {

DisplayConnection::DisplayConnection()
{
    int screen = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(conn) != 0) {
        xcb_disconnect(conn); // xcb hands out an object in the error state, to be freed all the same
        return;
    }
    open_ = xcb::AdoptOwnConnection(conn, screen);
    if (!open_)
        xcb_disconnect(conn);
}

DisplayConnection::~DisplayConnection()
{
    if (open_)
        xcb_disconnect(xcb::ReleaseOwnConnection());
}

bool DisplayConnection::reachable()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace lv
