/*
 * Asks for a passive grab of Ctrl+F12 on the root window over a connection of its own, and takes
 * the server's answer as the result. The server refuses such a grab while another client holds the
 * same key with the same modifiers.
 */
#include "OtherClient.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

namespace lv::test {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct FreeSymbols {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

} // namespace

bool otherClientCanGrabCtrlF12()
{
    std::unique_ptr<xcb_connection_t, Disconnect> conn(xcb_connect(nullptr, nullptr));
    // xcb_connect reports failure through a connection in an error state, not through null.
    if (!conn || xcb_connection_has_error(conn.get()))
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn.get())).data;
    // Declared after the connection, so it is freed before the disconnect.
    std::unique_ptr<xcb_key_symbols_t, FreeSymbols> symbols(xcb_key_symbols_alloc(conn.get()));
    if (!screen || !symbols)
        return false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols.get(), XK_F12);
    if (!codes)
        return false;
    const xcb_keycode_t code = codes[0];
    std::free(codes);
    // The checked form makes xcb_request_check wait for the server's verdict; null means granted.
    xcb_generic_error_t* error = xcb_request_check(conn.get(),
        xcb_grab_key_checked(conn.get(), 0, screen->root, XCB_MOD_MASK_CONTROL, code, XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC));
    if (error) {
        std::free(error);
        return false;
    }
    xcb_ungrab_key(conn.get(), code, screen->root, XCB_MOD_MASK_CONTROL);
    xcb_flush(conn.get());
    return true;
}

} // namespace lv::test
