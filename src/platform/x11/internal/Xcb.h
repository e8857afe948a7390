#pragma once
// What our X11 services share: the application's own xcb connection and
// screen, and replies owned by unique_ptr. Included by .cpp files only; keeps
// Xlib (and its macros) out.
#include <xcb/xcb.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace lv::xcb {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// An xcb reply or error, freed with free() as xcb wants.
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// The connection Qt opened and its default screen; without a
// QGuiApplication, the program's own connection (DisplayConnection.h) when
// it has one. Empty off X11 (another platform plugin, or neither).
struct Context {
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    explicit operator bool() const { return conn != nullptr && screen != nullptr; }
};
Context CurrentContext();

// Makes `conn` (screen number `screen`) the connection CurrentContext gives
// without a QGuiApplication. False, and nothing changes, when another is in
// place or the screen does not exist.
bool AdoptOwnConnection(xcb_connection_t* conn, int screen);
// Takes the adopted connection back and hands it to the caller to close.
xcb_connection_t* ReleaseOwnConnection();

// Interns the atoms in one round trip; XCB_ATOM_NONE for any that failed.
std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* conn, std::initializer_list<std::string_view> names);

} // namespace lv::xcb
