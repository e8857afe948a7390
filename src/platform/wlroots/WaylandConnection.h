#pragma once
// A connection to the compositor WAYLAND_DISPLAY names, with what a copy of
// its screen needs bound: shared memory, wlr-screencopy, and each output with
// its place in the desktop's logical layout (xdg-output, so that any wlroots
// compositor will do, not only sway).
//
// Every wait is bounded: a compositor that stops answering gives a
// DesktopError, never a hang.
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_output;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

namespace lv {

// A whole copy of a large desktop takes well under a second.
inline constexpr std::chrono::milliseconds kWaylandAnswerBound{5000};

struct WaylandOutput {
    wl_output* output = nullptr;
    QRect logical;    // where it lies in the desktop's layout
    QSize pixels;     // its size in its own (physical) pixels; empty when the compositor does not say
    std::string name; // "HEADLESS-1"; empty when the compositor does not say
};

class WaylandConnection {
public:
    // Connects and learns the outputs. Raises DesktopError: NoDesktop when
    // the compositor cannot be reached, NotOffered when it lacks one of the
    // protocols, Refused when it stops answering within `bound`.
    explicit WaylandConnection(std::chrono::milliseconds bound = kWaylandAnswerBound);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_shm* shm() const;
    zwlr_screencopy_manager_v1* screencopy() const;
    // The version of wlr-screencopy bound: from 3 on, a frame says when it
    // has described every buffer it takes.
    std::uint32_t screencopyVersion() const;
    // The enabled outputs, in the compositor's order.
    const std::vector<WaylandOutput>& outputs() const;

    // Sends what is queued and handles events until `done` holds. Raises
    // DesktopError(Refused) naming `what` when the bound passes first, and
    // with the compositor's reason when the connection fails.
    void dispatchUntil(const std::function<bool()>& done, const char* what);

    struct State; // the bound globals, where libwayland's callbacks write

private:
    std::unique_ptr<State> state_;
};

} // namespace lv
