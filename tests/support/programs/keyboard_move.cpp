// keyboard_move WINDOW: asks the window manager to start moving a window from
// the keyboard (the _NET_WM_MOVERESIZE_MOVE_KEYBOARD of EWMH), as a window
// menu's "Move" does, but with no menu over the screen: the arrow keys then
// move the window and Return ends the move.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* conn, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(conn,
        xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: keyboard_move WINDOW\n", stderr);
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn) != 0) {
        std::fputs("keyboard_move: no display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    constexpr std::uint32_t kMoveKeyboard = 10;
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(conn, "_NET_WM_MOVERESIZE");
    event.data.data32[2] = kMoveKeyboard;
    event.data.data32[4] = kFromApplication;
    const xcb_void_cookie_t sent = xcb_send_event_checked(conn, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(conn, sent);
    const int status = error ? 1 : 0;
    std::free(error);
    xcb_disconnect(conn);
    return status;
}
