// clipboard_manager: a clipboard manager as ICCCM and freedesktop.org
// describe one, for tests: it owns the CLIPBOARD_MANAGER selection and, when
// a program about to end asks it to save the clipboard (SAVE_TARGETS), takes
// the clipboard's PNG picture over and serves it from then on (TARGETS and
// image/png). Prints "ready" once it owns the selection, and "saved N" with
// the picture's size in bytes once it has taken one over. Runs until killed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// xcb hands out replies and events allocated with malloc, so they must go back through free, not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// Shared by the helpers below; main sets it before it calls either of them.
xcb_connection_t* gConn = nullptr;

// Waits for the server's answer and creates the atom if it does not exist yet. Without a reply the
// result is XCB_ATOM_NONE.
xcb_atom_t atom(const char* name)
{
    const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(gConn,
        xcb_intern_atom(gConn, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Answers a selection request by echoing its fields back to the requestor. A property of
// XCB_ATOM_NONE means refusal; otherwise the data must already be in that property, because the
// requestor reads it on receiving this event. The flush matters, since the main loop goes on to
// block waiting for events.
void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(gConn, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(gConn);
}

} // namespace

int main()
{
    gConn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(gConn) != 0) {
        std::fputs("clipboard_manager: no display\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gConn)).data;
    const xcb_window_t window = xcb_generate_id(gConn);
    // Selection events arrive without being asked for in a mask. This adds property changes, which
    // the loop ignores.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(gConn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);

    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER");
    const xcb_atom_t saveTargets = atom("SAVE_TARGETS");
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t png = atom("image/png");
    const xcb_atom_t incr = atom("INCR");
    const xcb_atom_t saved = atom("LV_SAVED");

    // Setting an owner brings no reply, so the server is asked afterwards who owns the selection.
    xcb_set_selection_owner(gConn, window, manager, XCB_CURRENT_TIME);
    const Owned<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(gConn, xcb_get_selection_owner(gConn, manager), nullptr));
    if (!owner || owner->owner != window) {
        std::fputs("clipboard_manager: another manager runs\n", stderr);
        return 1;
    }
    std::puts("ready");
    // Into a pipe, stdout is block buffered, and a reader waiting for this word would not see it
    // without the flush.
    std::fflush(stdout);

    std::vector<std::uint8_t> picture;
    bool serving = false;
    // A copy of the pending request, because the event it came in is freed at the end of its loop
    // turn while the answer must wait for a later event.
    xcb_selection_request_event_t saveRequest{};
    bool saving = false;

    // The wait returns null when the connection breaks, which ends the loop.
    while (Owned<xcb_generic_event_t> event{xcb_wait_for_event(gConn)}) {
        // The top bit marks events sent by another client with SendEvent, as selection notices
        // are: 0x80 | 31 has to match as 31.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
            // Under ICCCM, an old client may name no property; the target then serves as the
            // property name.
            const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
            if (request.selection == manager && request.target == saveTargets) {
                // Ask the ending program for its picture; answer once it is here.
                saveRequest = request;
                saving = true;
                // Removes any leftover, so that old data cannot pass for the new picture.
                xcb_delete_property(gConn, window, saved);
                xcb_convert_selection(gConn, window, clipboard, png, saved, request.time);
                xcb_flush(gConn);
            } else if (request.selection == clipboard && serving && request.target == targets) {
                // The count of 2 passed below must match this list, and the list must match the
                // targets the branches here can serve.
                const xcb_atom_t offered[] = {targets, png};
                xcb_change_property(gConn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                    2, offered);
                notify(request, property);
            } else if (request.selection == clipboard && serving && request.target == png) {
                xcb_change_property(gConn, XCB_PROP_MODE_REPLACE, request.requestor, property, png, 8,
                    static_cast<std::uint32_t>(picture.size()), picture.data());
                notify(request, property);
            } else {
                // Refusing explicitly spares the requestor a wait for its timeout. This also
                // covers clipboard requests made before a picture has been taken over.
                notify(request, XCB_ATOM_NONE);
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            const auto& reply = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            // Only the answer to a conversion started by a save request counts.
            if (!saving || reply.selection != clipboard)
                break;
            saving = false;
            bool ok = false;
            if (reply.property != XCB_ATOM_NONE) {
                // The length is in units of four bytes, so up to 256 MiB is read in one go. The 1
                // deletes the property once it has been read completely.
                const Owned<xcb_get_property_reply_t> data(xcb_get_property_reply(gConn,
                    xcb_get_property(gConn, 1, window, saved, XCB_GET_PROPERTY_TYPE_ANY, 0, 64 * 1024 * 1024),
                    nullptr));
                // A type of INCR announces a transfer in pieces, which is not followed here; it
                // counts as a failed save, as does an empty picture.
                if (data && data->type != incr && data->format == 8) {
                    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(data.get()));
                    picture.assign(bytes, bytes + xcb_get_property_value_length(data.get()));
                    ok = !picture.empty();
                }
            }
            if (ok) {
                // Ownership is requested before the notice below goes out. The server handles one
                // connection's requests in order, so the ending program hears of success only
                // after the clipboard has been claimed.
                xcb_set_selection_owner(gConn, window, clipboard, saveRequest.time);
                serving = true;
                std::printf("saved %zu\n", picture.size());
                std::fflush(stdout);
            }
            // Sent on failure as well, so that the ending program is not left waiting.
            notify(saveRequest, ok ? saveRequest.property : xcb_atom_t{XCB_ATOM_NONE});
            break;
        }
        case XCB_SELECTION_CLEAR:
            serving = false;
            break;
        default:
            break;
        }
    }
    xcb_disconnect(gConn);
    return 0;
}
