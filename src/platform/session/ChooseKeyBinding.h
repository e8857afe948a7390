#pragma once
// The one place that decides which desktop binds our hot keys for us, where
// the desktop gives programs no global keys of their own.
#include "desktop/DesktopKeyBinding.h"

#include <memory>

namespace lv {

// GNOME's custom keybindings in a GNOME session, else sway's bindsym where
// sway's socket is named; nothing on any other desktop.
std::unique_ptr<IDesktopKeyBinding> ChooseKeyBinding();

} // namespace lv
