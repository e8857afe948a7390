#pragma once
// Whether another program's window is still there for the user: the main
// window follows such a window only while it is.
namespace lv {

// True while the window exists and its program shows it: mapped (also when
// its frame is on another desktop and so not viewable), or minimized (a window
// manager unmaps an iconified window and marks it IconicState in WM_STATE).
// False for a window that was unmapped by its program or no longer exists.
bool IsWindowShown(unsigned long window);

} // namespace lv
