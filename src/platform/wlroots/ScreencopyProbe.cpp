/*
 * Opens a short-lived connection to the compositor, listens to the globals it announces and
 * reports whether the screencopy manager is among them. Any failure on the way counts as a no.
 */
#include "platform/wlroots/ScreencopyProbe.h"

#include <wayland-client.h>

#include <QtGlobal>

#include <cstring>
#include <memory>

namespace lv {

namespace {

constexpr const char* kScreencopyInterface = "zwlr_screencopy_manager_v1";

struct DisplayCloser {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

// Called once for each global; the data pointer is the flag in CompositorOffersScreencopy(), which
// is only ever set, so the order of the globals does not matter.
void onGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, kScreencopyInterface) == 0)
        *static_cast<bool*>(data) = true;
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kListener{onGlobal, onGlobalRemove};

} // namespace

bool CompositorOffersScreencopy()
{
    // Without WAYLAND_DISPLAY libwayland would try "wayland-0": a session
    // that does not name a compositor is not a Wayland one for us.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display)
        return false;
    // Declared after the display so that it is destroyed first: the registry must be gone before
    // its connection closes.
    const std::unique_ptr<wl_registry, RegistryDestroyer> registry(wl_display_get_registry(display.get()));
    if (!registry)
        return false;
    bool offered = false;
    wl_registry_add_listener(registry.get(), &kListener, &offered);
    // The roundtrip returns once the compositor has handled the registry request, so the globals
    // it had then have all reached onGlobal.
    if (wl_display_roundtrip(display.get()) < 0)
        return false;
    return offered;
}

} // namespace lv
