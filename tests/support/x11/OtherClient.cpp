/*
 * Opens its own xcb connection and grabs or releases keys on the root window of the first screen.
 * Keysyms become keycodes through keycode(), and a grab or ungrab request is followed by a wait
 * for the server. root_ also serves as the connected flag: it stays 0 when the connection fails.
 */
#include "OtherClient.h"

#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

namespace lv::test {

namespace {

struct FreeSymbols {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

} // namespace

OtherClient::OtherClient() : conn_(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(conn_))
        return;
    if (const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data)
        root_ = screen->root;
}

OtherClient::~OtherClient()
{
    // xcb_connect returns an object even when it fails, and that one has to be released here as
    // well.
    xcb_disconnect(conn_);
}

xcb_keycode_t OtherClient::keycode(xcb_keysym_t keysym) const
{
    if (!connected())
        return 0;
    const std::unique_ptr<xcb_key_symbols_t, FreeSymbols> symbols(xcb_key_symbols_alloc(conn_));
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols.get(), keysym) : nullptr;
    // A keysym may sit on several keys; the first keycode is taken. The list is allocated for the
    // caller, hence the free.
    const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
    std::free(codes);
    return code;
}

xcb_keycode_t OtherClient::f12() const
{
    return keycode(XK_F12);
}

bool OtherClient::grabKey(xcb_keysym_t keysym, std::uint16_t modifiers)
{
    const xcb_keycode_t code = keycode(keysym);
    if (code == 0)
        return false;
    // The checked form brings a refusal back here as an error, such as BadAccess when another
    // client holds the same key and modifiers.
    xcb_generic_error_t* error = xcb_request_check(conn_,
        xcb_grab_key_checked(conn_, 0, root_, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

void OtherClient::ungrabKey(xcb_keysym_t keysym, std::uint16_t modifiers)
{
    if (!connected())
        return;
    xcb_ungrab_key(conn_, keycode(keysym), root_, modifiers);
    // A round trip: once it has an answer, the server has done the ungrab too.
    std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
}

bool OtherClient::grabF12(std::uint16_t modifiers)
{
    return grabKey(XK_F12, modifiers);
}

void OtherClient::ungrabF12(std::uint16_t modifiers)
{
    ungrabKey(XK_F12, modifiers);
}

bool OtherClientCanGrabCtrlF12()
{
    OtherClient other;
    if (!other.grabF12(XCB_MOD_MASK_CONTROL))
        return false;
    other.ungrabF12(XCB_MOD_MASK_CONTROL);
    return true;
}

} // namespace lv::test
