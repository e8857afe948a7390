/*
 * Finds the X connection, screen and root window to work on: Qt's when a QGuiApplication exists,
 * else the one the program adopted, held in a function-local static. Both routes end in the same
 * check, which gives a filled context or an empty one. An adopted connection must be released
 * before another can take its place.
 */
#include "platform/x11/internal/Xcb.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib after Qt: its macros must not reach Qt headers.
#include <X11/Xlib.h>

#include <utility>

namespace lv::xcb {

namespace {

xcb_screen_t* screenNumbered(xcb_connection_t* conn, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // With two screens, number 2 steps `rem` from 2 to 0 and gives null.
    for (int i = 0; it.rem > 0 && i < number; ++i)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data : nullptr;
}

Context contextOf(xcb_connection_t* conn, xcb_screen_t* screen)
{
    Context ctx;
    // A broken connection keeps its non-null pointer, so xcb has to be asked.
    if (conn == nullptr || screen == nullptr || xcb_connection_has_error(conn) != 0)
        return ctx;
    ctx.conn = conn;
    ctx.screen = screen;
    ctx.root = screen->root;
    return ctx;
}

// The connection of a program without a QGuiApplication.
struct OwnConnection {
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
};

OwnConnection& own()
{
    static OwnConnection connection;
    return connection;
}

} // namespace

Context CurrentContext()
{
    // qGuiApp would take a mere QCoreApplication for a GUI one.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return contextOf(own().conn, own().screen);
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr)
        return {};
    return contextOf(x11->connection(), screenNumbered(x11->connection(), DefaultScreen(x11->display())));
}

bool AdoptOwnConnection(xcb_connection_t* conn, int screen)
{
    if (own().conn != nullptr)
        return false;
    xcb_screen_t* found = screenNumbered(conn, screen);
    if (found == nullptr)
        return false;
    own() = {conn, found};
    return true;
}

xcb_connection_t* ReleaseOwnConnection()
{
    // Empties the slot in the same step, so later lookups find nothing; null when none was
    // adopted.
    return std::exchange(own(), OwnConnection{}).conn;
}

std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* conn, std::initializer_list<std::string_view> names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    // Every request leaves before the first reply is awaited; waiting in this loop would cost a
    // round trip per name.
    for (std::string_view name : names)
        cookies.push_back(xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (auto cookie : cookies) {
        Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn, cookie, nullptr));
        // A failure still takes its place, keeping the atoms in step with `names`.
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return atoms;
}

} // namespace lv::xcb
