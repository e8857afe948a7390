#include "platform/x11/internal/Xcb.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib after Qt: its macros must not reach Qt headers.
#include <X11/Xlib.h>

namespace lv::xcb {

Context CurrentContext()
{
    Context ctx;
    auto* app = qGuiApp;
    if (app == nullptr)
        return ctx;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr)
        return ctx;
    xcb_connection_t* conn = x11->connection();
    if (xcb_connection_has_error(conn) != 0)
        return ctx;
    const int screenNumber = DefaultScreen(x11->display());
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0)
        return ctx;
    ctx.conn = conn;
    ctx.screen = it.data;
    ctx.root = it.data->root;
    return ctx;
}

std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* conn, std::initializer_list<std::string_view> names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (std::string_view name : names)
        cookies.push_back(xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (auto cookie : cookies) {
        Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return atoms;
}

} // namespace lv::xcb
