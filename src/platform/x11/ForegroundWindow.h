#pragma once
// The window the user works in, and what we need to know of other programs'
// windows: title, outer rectangle (frame included), whether it is on screen.
// Coordinates are X root-window pixels. Window ids are X window ids; 0 is none.
#include <QRect>
#include <QString>

namespace lv {

struct ForegroundWindowInfo {
    unsigned long window = 0; // the client window; 0 when there is none
    QString title;            // at most 99 characters
    QRect outerRect;          // frame and title bar included; the whole screen when window is 0
};

// The foreground window: the window manager's active window when a window
// manager runs, else the window with the input focus, else the top-level
// window under the mouse pointer. When none of these leads to a window (or we
// are not on X11) the result has window 0, an empty title and the whole screen.
ForegroundWindowInfo ForegroundWindow();

// Title of a window (_NET_WM_NAME, else WM_NAME), cut to 99 characters; empty
// for a window that does not exist.
QString WindowTitle(unsigned long window);

// Outer rectangle of a client window in root coordinates, with its border and
// the window manager's frame; empty for a window that does not exist.
QRect WindowOuterRect(unsigned long window);

// True while the window exists and is mapped (with all its ancestors).
bool IsWindowViewable(unsigned long window);

// The top-level client window under the mouse pointer; 0 over the bare desktop.
unsigned long WindowUnderPointer();

} // namespace lv
