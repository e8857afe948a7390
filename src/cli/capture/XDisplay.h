#pragma once
// Whether the X server of DISPLAY takes a client. Qt ends the process when it
// cannot reach the display; asking first makes a missing or refused display
// an ordinary error.
namespace lv::cli {

bool XDisplayReachable();

} // namespace lv::cli
