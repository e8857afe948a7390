#pragma once
// Copies pixels of the X screen into a capture bitmap.
#include "platform/Bitmap.h"

#include <QRect>

#include <memory>

namespace lv {

// The pixels of `rootRect` (root-window coordinates, device pixels) as a
// device-dependent bitmap in the display's own pixel format: 32 bits (blue,
// green, red, 0) on a 24-bit display, 16 bits 5-6-5 on a 16-bit one, 15 bits
// on a 15-bit one, 8 bits with the colour map's table on an 8-bit one. Parts
// of the rectangle off the screen stay white. An empty rectangle gives an
// empty bitmap. Raises OutOfResourcesError when the server refuses the copy or
// there is no X display.
Bitmap GrabScreen(const QRect& rootRect);

// The same pixels widened to 32 bits, written into `frame`: a 32-bit bitmap
// of the rectangle's size whose content is overwritten, off-screen parts
// white. A recording grabs into frames it keeps, so that no grab allocates
// a picture. Raises InvalidGraphicOperation when `frame` is not such a
// bitmap, else as GrabScreen does.
void GrabScreenInto(const QRect& rootRect, Bitmap& frame);

// Whether GrabScreen reads the screen through a shared memory segment (the
// X server offers MIT-SHM and runs on this machine, and the environment
// variable LV_GRAB_WITHOUT_SHM is unset or empty) rather than having the
// pixels sent through the connection.
bool GrabsThroughSharedMemory();

// GrabScreenInto through a display connection of its own, for a thread other
// than the application's: Qt's connection belongs to the GUI thread. Made,
// used and destroyed on that one thread; it reads the screen with the core
// request, never through the shared segment. Without a display, GrabInto
// raises as GrabScreenInto does.
class ScreenGrabConnection {
public:
    ScreenGrabConnection();
    ~ScreenGrabConnection();
    ScreenGrabConnection(const ScreenGrabConnection&) = delete;
    ScreenGrabConnection& operator=(const ScreenGrabConnection&) = delete;

    void GrabInto(const QRect& rootRect, Bitmap& frame);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

// The whole root window: every monitor together (device pixels); empty when
// there is no X display.
QRect ScreenRect();

// The primary monitor in root-window coordinates (device pixels), as RandR
// reports it; the first monitor when none is marked primary, and the whole
// root when the server reports no monitors. Empty when there is no X display.
QRect PrimaryMonitorRect();

} // namespace lv
