// lv_virtual_pointer X Y: puts the pointer of the compositor WAYLAND_DISPLAY
// names at X,Y of its layout through a virtual pointer of ours, prints
// "moved" once the compositor has it, and keeps the pointer there until
// killed: a headless compositor has no pointer (nor draws one) otherwise.
#include "support/wayland/wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Globals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    wl_seat* seat = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals.seat == nullptr)
        globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kListener{onGlobal, onGlobalRemove};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: lv_virtual_pointer X Y LAYOUT_WIDTH LAYOUT_HEIGHT\n", stderr);
        return 2;
    }
    const auto number = [](const char* text) { return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)); };
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::perror("lv_virtual_pointer: no compositor");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &globals);
    wl_display_roundtrip(display);
    if (globals.manager == nullptr) {
        std::fputs("lv_virtual_pointer: the compositor offers no virtual pointers\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    zwlr_virtual_pointer_v1_motion_absolute(pointer, 0, number(argv[1]), number(argv[2]), number(argv[3]), number(argv[4]));
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::puts("moved");
    std::fflush(stdout);
    // Until killed: the pointer goes with its device.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
