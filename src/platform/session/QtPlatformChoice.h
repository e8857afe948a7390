#pragma once
// Which of Qt's platform plugins the window runs on, chosen before Qt's
// application object is made.
//
// The window is an X11 client wherever it runs. On a Wayland desktop it goes
// through XWayland, whose root coordinates are the desktop's own layout: the
// window learns where its hole is, a grab of that very area follows, and the
// hole shows the screen (mutter applies the X shape; wlroots compositors
// honour the window's transparency). A native Wayland window never learns
// where it is, so the choice cannot be left to whichever of Qt's plugins
// happens to be installed.
#include <string>

namespace lv {

struct QtPlatformChoice {
    bool usable = true;
    // Why the window cannot run here (English, for stderr) when not usable.
    std::string reason;
};

// Sets QT_QPA_PLATFORM to "xcb" unless the user named a platform there
// (tests run on "offscreen"). Not usable: a Wayland session with no X
// display to reach (no XWayland).
QtPlatformChoice ChooseQtPlatform();

// Whether the window's hole must be transparent as well as cut out of its
// shape: under a Wayland compositor, which may draw an X11 window's whole
// rectangle whatever its shape (sway does). On an X server the shape is
// enough, and the window keeps the server's own visual.
bool HoleMustBeTransparent();

} // namespace lv
