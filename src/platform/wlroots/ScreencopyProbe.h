#pragma once
// Whether the Wayland compositor WAYLAND_DISPLAY names lets clients copy its
// screen (wlr-screencopy, as sway and other wlroots compositors do): what
// our screen copy needs.

namespace lv {

// One connection and one roundtrip: the registry's globals are looked at, no
// protocol is bound. False when WAYLAND_DISPLAY is unset or unreachable.
bool CompositorOffersScreencopy();

} // namespace lv
