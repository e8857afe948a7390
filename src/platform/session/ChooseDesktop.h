#pragma once
// The one place that decides which desktop backend the program talks to, once
// at start (after Qt's application object, or the command line's own display
// connection, is made).
#include "desktop/DesktopBackend.h"

#include <memory>

namespace lv {

// The environment variable that forces a backend by name ("x11", "wlroots",
// "portal", "none"), for tests; unset or empty, the session decides.
inline constexpr const char* kDesktopBackendVariable = "LV_DESKTOP_BACKEND";

// A wlroots compositor (WAYLAND_DISPLAY offers wlr-screencopy): the wlroots
// backend, ahead of its XWayland. A Wayland desktop without wlr-screencopy
// whose desktop portal takes screenshots (GNOME Shell, KDE Plasma): the
// portal backend. Else an X display we are connected to: the
// X11 backend (which itself refuses to grab under XWayland). Neither: a
// backend that reads nothing and says why, a Wayland session or no desktop at
// all. An unknown forced name counts as unset.
std::unique_ptr<IDesktopBackend> ChooseDesktop();

// Whether ChooseDesktop picks the wlroots backend, with which the command
// line opens no X display. Decided once (one Wayland roundtrip).
bool ChoosesWlroots();

} // namespace lv
