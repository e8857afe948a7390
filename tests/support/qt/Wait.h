#pragma once
// Waiting for the window system, the X server or another program without
// hanging: the event loop keeps turning while we wait.
#include <functional>

namespace lv::test {

// How long a test waits for what must happen before it gives up. A busy
// machine (two cores and several builds) needs far more than 3-5 s.
inline constexpr int kWaitMs = 20000;

// Processes events until `done` holds or timeoutMs passes; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);
// Processes events for ms milliseconds, for what has no state to wait on
// (a window manager framing a window, a repaint reaching the server).
void Settle(int ms = 150);

} // namespace lv::test
