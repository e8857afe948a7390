// lv_virtual_keyboard COMBO...: presses keys on a wlroots compositor's seat
// through zwp_virtual_keyboard_v1, as a real keyboard with the standard "us"
// layout would, e.g. `lv_virtual_keyboard ctrl+F12 ctrl+shift+F12`. The keys
// reach whatever window has the focus, or the compositor's own bindings.
// Modifiers: ctrl, shift, alt, super. Keys: F1..F12, a..z.
#include "support/wayland/virtual-keyboard-unstable-v1-client.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both are filled by global() during the first round trip in main, which gives up if either is
// still null after it.
zwp_virtual_keyboard_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

// Called once for each global the compositor announces. Both interfaces are bound at version 1,
// and with several seats the first one announced is kept.
void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{global, globalRemove};

// Gives the evdev code of F1..F12 or of one lowercase letter, and -1 for any other name, the empty
// one included.
int keyCode(const std::string& name)
{
    // Tables, because the codes do not run on evenly: F11 does not follow F10, and letters are
    // numbered along the keyboard's rows, not by the alphabet.
    static const int kF[] = {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
        KEY_F11, KEY_F12};
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        // Comparing with the rebuilt name refuses what atoi lets through: "F05" and "F5x" both
        // give 5, but neither equals "F5".
        if (n >= 1 && n <= 12 && name == "F" + std::to_string(n))
            return kF[n - 1];
    }
    static const int kLetters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K,
        KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return kLetters[name[0] - 'a'];
    return -1;
}

// A modifier is needed in two forms: xkbName finds its bit in the keymap's modifier mask, and key
// is the code that is pressed and released.
struct Modifier {
    const char* name;
    const char* xkbName;
    int key;
};
const Modifier kModifiers[] = {{"ctrl", XKB_MOD_NAME_CTRL, KEY_LEFTCTRL}, {"shift", XKB_MOD_NAME_SHIFT, KEY_LEFTSHIFT},
    {"alt", XKB_MOD_NAME_ALT, KEY_LEFTALT}, {"super", XKB_MOD_NAME_LOGO, KEY_LEFTMETA}};

// Event times are 32-bit milliseconds, so the clock is cut to its low 32 bits and wraps about
// every 49.7 days.
uint32_t now()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// Returns 1 when the setup fails, 2 for a combo it cannot parse, and 0 once all combos have been
// sent.
int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "lv_virtual_keyboard: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    // The listener runs only while events are dispatched. When this round trip returns, the
    // globals the compositor announced at the start have been through global().
    wl_display_roundtrip(display);
    if (!manager || !seat) {
        std::fprintf(stderr, "lv_virtual_keyboard: the compositor offers no zwp_virtual_keyboard_manager_v1\n");
        return 1;
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        std::fprintf(stderr, "lv_virtual_keyboard: no us keymap (xkb-data)\n");
        return 1;
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The size counts the terminating zero, so the file holds the keymap as a complete C string.
    const size_t size = std::strlen(text) + 1;
    // The protocol passes a keymap as a file descriptor; an anonymous memory file does this
    // without leaving anything on disk.
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 || write(fd, text, size) != static_cast<ssize_t>(size)) {
        std::fprintf(stderr, "lv_virtual_keyboard: cannot hand over the keymap\n");
        return 1;
    }
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    // The keymap must come before any key event, since the key codes sent later have a meaning
    // only through it.
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    wl_display_roundtrip(display);

    // The compositor handles each event as it comes: a short pause between
    // them keeps a press from arriving before its modifiers.
    const auto step = [&] {
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    for (int i = 1; i < argc; ++i) {
        std::string combo = argv[i];
        uint32_t mask = 0;
        std::vector<int> held;
        // Takes off the part before each '+' until only the key is left: "ctrl+shift+F12" gives
        // ctrl, then shift, and leaves "F12" in combo.
        for (size_t plus; (plus = combo.find('+')) != std::string::npos; combo.erase(0, plus + 1)) {
            const std::string part = combo.substr(0, plus);
            const Modifier* found = nullptr;
            for (const Modifier& m : kModifiers)
                if (part == m.name)
                    found = &m;
            // Each combo is parsed in full before any of it is sent, so a bad one presses nothing
            // itself, but the combos before it have already been played.
            if (!found) {
                std::fprintf(stderr, "lv_virtual_keyboard: unknown modifier %s\n", part.c_str());
                return 2;
            }
            // The bit comes from the same keymap the compositor was given, so both sides number
            // the modifiers alike: index 2 sets the value 4.
            mask |= 1u << xkb_keymap_mod_get_index(keymap, found->xkbName);
            held.push_back(found->key);
        }
        const int key = keyCode(combo);
        if (key < 0) {
            std::fprintf(stderr, "lv_virtual_keyboard: unknown key %s\n", combo.c_str());
            return 2;
        }
        for (const int m : held)
            zwp_virtual_keyboard_v1_key(keyboard, now(), static_cast<uint32_t>(m), WL_KEYBOARD_KEY_STATE_PRESSED);
        // The modifier state is a request of its own beside the key presses; it tells the
        // compositor which modifiers are in force when the main key arrives.
        zwp_virtual_keyboard_v1_modifiers(keyboard, mask, 0, 0, 0);
        step();
        zwp_virtual_keyboard_v1_key(keyboard, now(), static_cast<uint32_t>(key), WL_KEYBOARD_KEY_STATE_PRESSED);
        step();
        zwp_virtual_keyboard_v1_key(keyboard, now(), static_cast<uint32_t>(key), WL_KEYBOARD_KEY_STATE_RELEASED);
        step();
        // Modifiers are let go in the reverse order of pressing, and the mask is then cleared so
        // that the next combo starts with none held.
        for (auto m = held.rbegin(); m != held.rend(); ++m)
            zwp_virtual_keyboard_v1_key(keyboard, now(), static_cast<uint32_t>(*m), WL_KEYBOARD_KEY_STATE_RELEASED);
        zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
        step();
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    // Requests wait in a buffer on our side; the round trip sends the destroy request and waits
    // until the compositor has handled it. The display is closed last because the other Wayland
    // objects belong to it.
    wl_display_roundtrip(display);
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    close(fd);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return 0;
}
