#pragma once
// Why the desktop delivered no picture. The kind is what the program words for
// its user (the window in Spanish, the command line in English); the error's
// own text is the desktop's detail, in English, for the command line and logs.
#include "platform/Errors.h"

#include <string>

namespace lv {

enum class DesktopFailure {
    NoDesktop,      // no display to reach: DISPLAY unset, the server gone or refusing us
    WaylandDesktop, // a Wayland session whose screen this build cannot read
    Refused,        // the desktop refused the grab (a server error, a permission not given)
    NotOffered,     // this desktop cannot do what was asked (record through its portal, say)
    NoActiveWindow, // this desktop does not tell which window the user works in
};

class DesktopError : public Error {
public:
    DesktopError(DesktopFailure failure, const std::string& detail) : Error(detail), failure_(failure) {}
    DesktopFailure failure() const { return failure_; }

private:
    DesktopFailure failure_;
};

} // namespace lv
