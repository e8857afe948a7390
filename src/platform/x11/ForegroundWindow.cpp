#include "platform/x11/ForegroundWindow.h"

#include "platform/x11/ScreenGrab.h"
#include "platform/x11/internal/Xcb.h"

#include <cstring>
#include <deque>

namespace lv {

namespace {

// A window title holds at most this many UTF-16 units.
constexpr int kMaxTitleLength = 99;

struct Atoms {
    xcb_atom_t activeWindow, supportingWmCheck, wmName, utf8String, wmState, frameExtents;
};

Atoms atoms(xcb_connection_t* conn)
{
    const auto a = xcb::InternAtoms(conn,
        {"_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE",
            "_NET_FRAME_EXTENTS"});
    return Atoms{a[0], a[1], a[2], a[3], a[4], a[5]};
}

// A property of a window; null when the window or the property does not exist.
// Errors are taken here so that they never reach Qt's error handler.
xcb::Owned<xcb_get_property_reply_t> property(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t name,
    xcb_atom_t type, std::uint32_t maxLongs = 1024)
{
    if (window == XCB_WINDOW_NONE || name == XCB_ATOM_NONE)
        return nullptr;
    xcb_generic_error_t* error = nullptr;
    xcb::Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, name, type, 0, maxLongs), &error));
    xcb::Owned<xcb_generic_error_t> owned(error);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return nullptr;
    return reply;
}

// The first window id held in a WINDOW property, or none.
xcb_window_t windowProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t name)
{
    auto reply = property(conn, window, name, XCB_ATOM_WINDOW, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    xcb_window_t value = XCB_WINDOW_NONE;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

bool hasProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t name)
{
    return property(conn, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0) != nullptr;
}

// A window manager publishes _NET_SUPPORTING_WM_CHECK on the root and on a
// child window of its own; a stale value left by a dead one fails the check.
bool windowManagerRuns(const xcb::Context& x, const Atoms& a)
{
    const xcb_window_t check = windowProperty(x.conn, x.root, a.supportingWmCheck);
    return check != XCB_WINDOW_NONE && windowProperty(x.conn, check, a.supportingWmCheck) == check;
}

struct Tree {
    xcb_window_t parent = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> children;
    bool ok = false;
};

Tree queryTree(xcb_connection_t* conn, xcb_window_t window)
{
    Tree tree;
    xcb_generic_error_t* error = nullptr;
    xcb::Owned<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(conn, xcb_query_tree(conn, window), &error));
    xcb::Owned<xcb_generic_error_t> owned(error);
    if (!reply)
        return tree;
    tree.ok = true;
    tree.parent = reply->parent;
    const xcb_window_t* kids = xcb_query_tree_children(reply.get());
    tree.children.assign(kids, kids + xcb_query_tree_children_length(reply.get()));
    return tree;
}

// The client window (the one a window manager marks with WM_STATE) that
// `window` belongs to: the nearest marked ancestor, else a marked descendant
// of its top-level window (a frame holds the client inside), else, when no
// window manager marks clients, the top-level window itself. None for the
// root, a window that does not exist, and a window manager's own windows.
xcb_window_t clientOf(const xcb::Context& x, const Atoms& a, xcb_window_t window, bool managed)
{
    if (window == XCB_WINDOW_NONE || window == x.root)
        return XCB_WINDOW_NONE;
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    for (xcb_window_t w = window; w != XCB_WINDOW_NONE && w != x.root;) {
        if (hasProperty(x.conn, w, a.wmState))
            return w;
        const Tree tree = queryTree(x.conn, w);
        if (!tree.ok)
            return XCB_WINDOW_NONE;
        topLevel = w;
        w = tree.parent;
    }
    if (topLevel == XCB_WINDOW_NONE)
        return XCB_WINDOW_NONE;
    // Breadth first below the top-level window: the client of a frame is near the top.
    std::deque<xcb_window_t> queue{topLevel};
    while (!queue.empty()) {
        const xcb_window_t w = queue.front();
        queue.pop_front();
        if (w != topLevel && hasProperty(x.conn, w, a.wmState))
            return w;
        const Tree tree = queryTree(x.conn, w);
        queue.insert(queue.end(), tree.children.begin(), tree.children.end());
    }
    return managed ? xcb_window_t{XCB_WINDOW_NONE} : topLevel;
}

xcb_window_t focusWindow(const xcb::Context& x)
{
    xcb::Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x.conn, xcb_get_input_focus(x.conn), nullptr));
    if (!reply)
        return XCB_WINDOW_NONE;
    // None (0) and PointerRoot (1) name no window.
    if (reply->focus <= XCB_INPUT_FOCUS_POINTER_ROOT || reply->focus == x.root)
        return XCB_WINDOW_NONE;
    return reply->focus;
}

xcb_window_t topLevelUnderPointer(const xcb::Context& x)
{
    xcb::Owned<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(x.conn, xcb_query_pointer(x.conn, x.root), nullptr));
    return reply ? reply->child : xcb_window_t{XCB_WINDOW_NONE};
}

QString titleOf(const xcb::Context& x, const Atoms& a, xcb_window_t window)
{
    QString title;
    if (auto reply = property(x.conn, window, a.wmName, a.utf8String); reply && reply->format == 8) {
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
    } else if (auto legacy = property(x.conn, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
               legacy && legacy->format == 8) {
        const auto* text = static_cast<const char*>(xcb_get_property_value(legacy.get()));
        const int length = xcb_get_property_value_length(legacy.get());
        // STRING is Latin-1; UTF8_STRING is sometimes put into WM_NAME too.
        title = legacy->type == a.utf8String ? QString::fromUtf8(text, length) : QString::fromLatin1(text, length);
    }
    // Some programs store a terminating zero.
    while (title.endsWith(QChar(0)))
        title.chop(1);
    if (title.size() > kMaxTitleLength) {
        int keep = kMaxTitleLength;
        if (title.at(keep - 1).isHighSurrogate())
            --keep; // never split a character in two
        title.truncate(keep);
    }
    return title;
}

QRect outerRectOf(const xcb::Context& x, const Atoms& a, xcb_window_t window)
{
    if (window == XCB_WINDOW_NONE)
        return {};
    xcb_generic_error_t* error = nullptr;
    const auto geometryCookie = xcb_get_geometry(x.conn, window);
    const auto translateCookie = xcb_translate_coordinates(x.conn, window, x.root, 0, 0);
    xcb::Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x.conn, geometryCookie, &error));
    xcb::Owned<xcb_generic_error_t> geometryError(error);
    error = nullptr;
    xcb::Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(x.conn, translateCookie, &error));
    xcb::Owned<xcb_generic_error_t> translateError(error);
    if (!geometry || !origin)
        return {};
    const int border = geometry->border_width;
    int left = border, right = border, top = border, bottom = border;
    if (auto extents = property(x.conn, window, a.frameExtents, XCB_ATOM_CARDINAL, 4);
        extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) >= 16) {
        std::uint32_t e[4];
        std::memcpy(e, xcb_get_property_value(extents.get()), sizeof e);
        left += static_cast<int>(e[0]);
        right += static_cast<int>(e[1]);
        top += static_cast<int>(e[2]);
        bottom += static_cast<int>(e[3]);
    }
    return QRect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
        geometry->height + top + bottom);
}

// X window ids fit in 29 bits; anything wider cannot name a window.
bool isWindowId(unsigned long window)
{
    return window != 0 && window <= 0x1FFFFFFFul;
}

} // namespace

ForegroundWindowInfo ForegroundWindow()
{
    ForegroundWindowInfo info;
    info.outerRect = ScreenRect();
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return info;
    const Atoms a = atoms(x.conn);

    const bool managed = windowManagerRuns(x, a);
    xcb_window_t client = XCB_WINDOW_NONE;
    if (managed)
        client = clientOf(x, a, windowProperty(x.conn, x.root, a.activeWindow), managed);
    if (client == XCB_WINDOW_NONE)
        client = clientOf(x, a, focusWindow(x), managed);
    if (client == XCB_WINDOW_NONE)
        client = clientOf(x, a, topLevelUnderPointer(x), managed);
    if (client == XCB_WINDOW_NONE)
        return info;

    const QRect rect = outerRectOf(x, a, client);
    if (rect.isEmpty())
        return info; // gone meanwhile
    info.window = client;
    info.title = titleOf(x, a, client);
    info.outerRect = rect;
    return info;
}

QString WindowTitle(unsigned long window)
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x || !isWindowId(window))
        return {};
    return titleOf(x, atoms(x.conn), static_cast<xcb_window_t>(window));
}

QRect WindowOuterRect(unsigned long window)
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x || !isWindowId(window))
        return {};
    return outerRectOf(x, atoms(x.conn), static_cast<xcb_window_t>(window));
}

bool IsWindowViewable(unsigned long window)
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x || !isWindowId(window))
        return false;
    xcb_generic_error_t* error = nullptr;
    xcb::Owned<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        x.conn, xcb_get_window_attributes(x.conn, static_cast<xcb_window_t>(window)), &error));
    xcb::Owned<xcb_generic_error_t> owned(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

unsigned long WindowUnderPointer()
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return 0;
    const Atoms a = atoms(x.conn);
    return clientOf(x, a, topLevelUnderPointer(x), windowManagerRuns(x, a));
}

} // namespace lv
