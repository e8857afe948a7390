#pragma once
// A connection to the X display of the program's own, for a program without
// a QGuiApplication: starting Qt's GUI side costs more than a whole capture.
// While one is open (and no QGuiApplication exists), the X11 services here
// (screen grab, foreground window) use it.

namespace lv {

class DisplayConnection {
public:
    // Connects to the display DISPLAY names.
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // False when there is no display to reach (DISPLAY unset, the server
    // gone or refusing us).
    bool isOpen() const { return open_; }

    // Whether the X server of DISPLAY takes a client, for a program about to
    // start a QGuiApplication: Qt ends the process when it cannot reach the
    // display; asking first makes a missing or refused display an ordinary error.
    static bool reachable();

private:
    bool open_ = false;
};

} // namespace lv
