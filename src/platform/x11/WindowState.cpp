/*
 * Asks the X server about one window, or asks the window manager to act on it, over whatever
 * connection xcb::CurrentContext gives at the time of the call. Each public function first turns
 * away a missing display, a zero id and an id too large for X, and then returns quietly. The query
 * waits for its replies; the two requests to the manager are client messages sent to the root
 * window, with no answer read back.
 */
#include "platform/x11/WindowState.h"

#include "platform/x11/internal/Xcb.h"

#include <cstdint>
#include <cstring>

namespace lv {

namespace {

// ICCCM WM_STATE values.
constexpr std::uint32_t kIconicState = 3;

// The atom is asked for once per connection: the follow timer calls this often.
xcb_atom_t wmStateAtom(xcb_connection_t* conn)
{
    // The pair is one cache: the atom is valid only for the connection stored beside it, since
    // another server may number it differently. XCB_ATOM_NONE counts as not yet known, so a failed
    // lookup is tried again on the next call. No lock guards the pair.
    static xcb_connection_t* knownConn = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (conn != knownConn || atom == XCB_ATOM_NONE) {
        atom = xcb::InternAtoms(conn, {"WM_STATE"})[0];
        knownConn = conn;
    }
    return atom;
}

} // namespace

bool IsWindowShown(unsigned long window)
{
    const xcb::Context x = xcb::CurrentContext();
    // X window ids fit in 29 bits.
    if (!x || window == 0 || window > 0x1FFFFFFFul)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t wmState = wmStateAtom(x.conn);

    // Both requests go out before either answer is read: one round trip.
    const auto attributesCookie = xcb_get_window_attributes(x.conn, id);
    // The length counts 32-bit units, so 2 asks for eight bytes. Passing the atom as the type too
    // means a property of another type comes back without a value and fails the length test below.
    const auto stateCookie = xcb_get_property(x.conn, 0, id, wmState, wmState, 0, 2);
    xcb_generic_error_t* error = nullptr;
    xcb::Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.conn, attributesCookie, &error));
    // An error reply is heap memory that the caller must free; a window that is gone produces one
    // for each request.
    xcb::Owned<xcb_generic_error_t> attributesError(error);
    error = nullptr;
    xcb::Owned<xcb_get_property_reply_t> state(xcb_get_property_reply(x.conn, stateCookie, &error));
    xcb::Owned<xcb_generic_error_t> stateError(error);

    if (!attributes)
        return false; // gone
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return true;
    // A window without the property answers with format 0 and ends here as not shown. The value
    // length is in bytes, so 4 is the one number read below: 3 gives true, 0 (withdrawn) gives
    // false.
    if (!state || state->format != 32 || xcb_get_property_value_length(state.get()) < 4)
        return false;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(state.get()), sizeof value);
    return value == kIconicState;
}

void SetWindowKeptAbove(unsigned long window, bool above)
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x || window == 0 || window > 0x1FFFFFFFul)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const std::vector<xcb_atom_t> atoms = xcb::InternAtoms(x.conn, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"});
    if (atoms[0] != XCB_ATOM_NONE && atoms[1] != XCB_ATOM_NONE) {
        constexpr std::uint32_t kRemove = 0;
        constexpr std::uint32_t kAdd = 1;
        constexpr std::uint32_t kFromApplication = 1;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = atoms[0];
        event.data.data32[0] = above ? kAdd : kRemove;
        event.data.data32[1] = atoms[1];
        event.data.data32[2] = 0;
        event.data.data32[3] = kFromApplication;
        // EWMH has the manager listen on the root with these masks, so the message goes there and
        // event.window alone says which window is meant.
        xcb_send_event(x.conn, 0, x.root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    }
    xcb_flush(x.conn);
}

void CancelWindowManagerMove(unsigned long window)
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x || window == 0 || window > 0x1FFFFFFFul)
        return;
    const std::vector<xcb_atom_t> atoms = xcb::InternAtoms(x.conn, {"_NET_WM_MOVERESIZE"});
    if (atoms[0] == XCB_ATOM_NONE)
        return;
    constexpr std::uint32_t kCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atoms[0];
    // Only the direction and the source are filled in; root position and button stay zero from the
    // initializer, as a cancel has no use for them.
    event.data.data32[2] = kCancel;
    event.data.data32[4] = kFromApplication;
    xcb_send_event(x.conn, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    // xcb buffers requests, so without the flush the cancel could sit unsent while the manager
    // begins the move.
    xcb_flush(x.conn);
}

} // namespace lv
