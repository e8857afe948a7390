#pragma once
// Whether another program's window is still there for the user: the main
// window follows such a window only while it is.
namespace lv {

// True while the window exists and its program shows it: mapped (also when
// its frame is on another desktop and so not viewable), or minimized (a window
// manager unmaps an iconified window and marks it IconicState in WM_STATE).
// False for a window that was unmapped by its program or no longer exists.
bool IsWindowShown(unsigned long window);

// Asks the window manager to keep our top-level window above the others, or
// no longer (the EWMH state _NET_WM_STATE_ABOVE). The window's own dialogs
// stay above it, as the manager keeps them. Unlike a change of Qt's
// stay-on-top flag, it keeps the native window (and with it its shape, its
// place and what is tied to it). Nothing happens off X11 or without a
// window manager.
void SetWindowKeptAbove(unsigned long window, bool above);

// Calls off a move or resize the window manager was asked to start for our
// window (_NET_WM_MOVERESIZE) and may not have begun yet: when the button
// comes up before the manager has taken the pointer, the manager would
// begin it afterwards and wait for a release that has already come, moving
// the window with the pointer and swallowing the next click. Nothing happens
// off X11 or without a window manager.
void CancelWindowManagerMove(unsigned long window);

} // namespace lv
