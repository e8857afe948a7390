#pragma once
// A second X client, as another program (a desktop, say) would be: its own
// connection to the server, independent of the one Qt opened for us and of
// the code under test.
#include <xcb/xcb.h>

#include <cstdint>

namespace lv::test {

class OtherClient {
public:
    // Connects to $DISPLAY; see connected().
    OtherClient();
    ~OtherClient(); // a key it still holds goes back to the server with the connection
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool connected() const { return root_ != 0; }
    xcb_window_t root() const { return root_; }
    // The keycode the server's keyboard gives a keysym (0 when it has none).
    xcb_keycode_t keycode(xcb_keysym_t keysym) const;
    xcb_keycode_t f12() const;

    // Grabs the key with exactly these modifiers on the root window; true
    // when the server gave it to us, false when another client holds it.
    bool grabKey(xcb_keysym_t keysym, std::uint16_t modifiers);
    // Gives the key back and returns once the server has done it.
    void ungrabKey(xcb_keysym_t keysym, std::uint16_t modifiers);
    bool grabF12(std::uint16_t modifiers);
    void ungrabF12(std::uint16_t modifiers);

private:
    xcb_connection_t* conn_;
    xcb_window_t root_ = 0;
};

// Whether another client could grab Ctrl+F12 (with no lock keys) on the root
// window; a grab it gets is given back at once. False also when no
// connection can be made.
bool OtherClientCanGrabCtrlF12();

} // namespace lv::test
