/*
 * Asks the X server which window owns the CLIPBOARD_MANAGER selection; a missing X connection,
 * atom or reply gives the same false as a selection nobody owns.
 */
#include "platform/x11/ClipboardManager.h"

#include "platform/x11/internal/Xcb.h"

namespace lv {

bool ClipboardManagerRuns()
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return false;
    const xcb_atom_t manager = xcb::InternAtoms(x.conn, {"CLIPBOARD_MANAGER"})[0];
    if (manager == XCB_ATOM_NONE)
        return false;
    const xcb::Owned<xcb_get_selection_owner_reply_t> reply{
        xcb_get_selection_owner_reply(x.conn, xcb_get_selection_owner(x.conn, manager), nullptr)};
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace lv
