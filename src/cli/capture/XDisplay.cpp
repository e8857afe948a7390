/*
 * Tries the X server by opening a connection and closing it at once; an unset or empty DISPLAY
 * fails untried.
 */
#include "cli/capture/XDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace lv::cli {

bool XDisplayReachable()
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

} // namespace lv::cli
