/*
 * Connects to the compositor, binds the globals a screen copy needs and records where each output
 * lies. The constructor needs two roundtrips in order: the first announces the globals, which
 * onGlobal binds; the second brings the events of the objects made since, which the listeners
 * write into OutputState. Only then are the finished states turned into the public list of
 * outputs. All waiting goes through dispatchUntil, which holds the deadline and turns connection
 * errors into DesktopError.
 */
#include "platform/wlroots/WaylandConnection.h"

#include "desktop/DesktopFailure.h"

#include "platform/wlroots/protocol/wlr-screencopy-unstable-v1-client.h"
#include "platform/wlroots/protocol/xdg-output-unstable-v1-client.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lv {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void refused(const std::string& why)
{
    throw DesktopError(DesktopFailure::Refused, why);
}

// The compositor's own reason for a connection that failed.
[[noreturn]] void connectionFailed(wl_display* display, const char* what)
{
    const int error = wl_display_get_error(display);
    std::string why = std::string("the Wayland connection failed while waiting for ") + what + ": ";
    // EPROTO means the compositor rejected a request; libwayland then keeps the interface and code
    // at fault, which say more than the errno text.
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        why += "the compositor reported error " + std::to_string(code) + " of "
            + (interface != nullptr ? interface->name : "an unknown interface");
    } else {
        // With no error recorded, strerror(0) would report success, so a broken pipe is named
        // instead.
        why += std::strerror(error != 0 ? error : EPIPE);
    }
    refused(why);
}

// Gathers what the events tell of one output. The listeners hold its bare address, so it must
// neither move nor die before its two proxies are destroyed.
struct OutputState {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    QRect logical;
    QSize pixels;
    bool sideways = false; // turned a quarter: the mode's width is the output's height
    std::string name;

    ~OutputState()
    {
        if (xdg != nullptr)
            zxdg_output_v1_destroy(xdg);
        if (output != nullptr)
            wl_output_destroy(output);
    }
};

// Position and size come as separate events. moveTopLeft keeps the size and setSize keeps the
// corner, so either order gives the same rect.
void onLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
{
    static_cast<OutputState*>(data)->logical.moveTopLeft(QPoint(x, y));
}

void onLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
{
    static_cast<OutputState*>(data)->logical.setSize(QSize(width, height));
}

void onXdgDone(void*, zxdg_output_v1*) {}

void onGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
    const char*, const char*, std::int32_t transform)
{
    // Odd transforms turn the output by 90 or 270 degrees, flipped or not.
    static_cast<OutputState*>(data)->sideways = (transform % 2) == 1;
}

// An output may list several modes; only the one flagged as current is its size now.
void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0)
        static_cast<OutputState*>(data)->pixels = QSize(width, height);
}

void onOutputDone(void*, wl_output*) {}
void onOutputScale(void*, wl_output*, std::int32_t) {}
void onOutputName(void*, wl_output*, const char*) {}
void onOutputDescription(void*, wl_output*, const char*) {}

// Version 1 is bound: only the geometry and the mode come, the rest stand by.
constexpr wl_output_listener kOutputListener{
    onGeometry, onMode, onOutputDone, onOutputScale, onOutputName, onOutputDescription};

void onName(void* data, zxdg_output_v1*, const char* name)
{
    static_cast<OutputState*>(data)->name = name;
}

void onDescription(void*, zxdg_output_v1*, const char*) {}

constexpr zxdg_output_v1_listener kXdgOutputListener{onLogicalPosition, onLogicalSize, onXdgDone, onName, onDescription};

} // namespace

// Owns every proxy and the display. `outputs` borrows its wl_output pointers from `outputStates`,
// so they are good only while the connection lives.
struct WaylandConnection::State {
    std::chrono::milliseconds bound;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    std::uint32_t screencopyVersion = 0;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::vector<std::unique_ptr<OutputState>> outputStates;
    std::vector<WaylandOutput> outputs;

    // Proxies go before the display they belong to, as disconnecting frees what they rely on. The
    // null checks matter because the constructor can throw halfway, with only some of these set.
    ~State()
    {
        outputStates.clear();
        if (xdgOutputs != nullptr)
            zxdg_output_manager_v1_destroy(xdgOutputs);
        if (screencopy != nullptr)
            zwlr_screencopy_manager_v1_destroy(screencopy);
        if (shm != nullptr)
            wl_shm_destroy(shm);
        if (registry != nullptr)
            wl_registry_destroy(registry);
        if (display != nullptr)
            wl_display_disconnect(display);
    }

    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
        std::uint32_t version)
    {
        auto& self = *static_cast<State*>(data);
        // Binding a version above the advertised one is a protocol error, and one above `highest`
        // could bring events the listeners do not handle. A compositor offering 4 where 3 is the
        // highest gets 3; one offering 2 gets 2.
        const auto bind = [&](const wl_interface& kind, std::uint32_t highest) {
            return wl_registry_bind(registry, name, &kind, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && self.shm == nullptr) {
            self.shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && self.screencopy == nullptr) {
            self.screencopyVersion = std::min<std::uint32_t>(version, 3);
            self.screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(zwlr_screencopy_manager_v1_interface, 3));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && self.xdgOutputs == nullptr) {
            self.xdgOutputs = static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 3));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            // Held by unique_ptr so that its address, given to the listener, stays the same when
            // the vector grows.
            auto output = std::make_unique<OutputState>();
            output->output = static_cast<wl_output*>(bind(wl_output_interface, 1));
            wl_output_add_listener(output->output, &kOutputListener, output.get());
            self.outputStates.push_back(std::move(output));
        }
    }

    static void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
};

namespace {

constexpr wl_registry_listener kRegistryListener{WaylandConnection::State::onGlobal, WaylandConnection::State::onGlobalRemove};

// A roundtrip: every request sent before it has been answered.
void roundtrip(WaylandConnection& connection, wl_display* display, const char* what)
{
    // The callback writes to this local, so the callback must be destroyed before the function is
    // left, by an exception as well.
    bool answered = false;
    wl_callback* callback = wl_display_sync(display);
    static constexpr wl_callback_listener kListener{[](void* data, wl_callback*, std::uint32_t) {
        *static_cast<bool*>(data) = true;
    }};
    wl_callback_add_listener(callback, &kListener, &answered);
    try {
        connection.dispatchUntil([&answered] { return answered; }, what);
    } catch (...) {
        wl_callback_destroy(callback);
        throw;
    }
    wl_callback_destroy(callback);
}

} // namespace

// state_ is complete before the body runs, so a throw from any step below still releases what was
// acquired so far.
WaylandConnection::WaylandConnection(std::chrono::milliseconds bound) : state_(std::make_unique<State>())
{
    state_->bound = bound;
    // Without WAYLAND_DISPLAY libwayland would try "wayland-0": a session
    // that names no compositor has none for us.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0')
        throw DesktopError(DesktopFailure::NoDesktop, "WAYLAND_DISPLAY is not set: there is no Wayland compositor to read");
    // nullptr makes libwayland read WAYLAND_DISPLAY itself; `name` serves the check above and the
    // message below.
    state_->display = wl_display_connect(nullptr);
    if (state_->display == nullptr)
        throw DesktopError(DesktopFailure::NoDesktop,
            std::string("cannot reach the Wayland compositor ") + name + ": " + std::strerror(errno));
    state_->registry = wl_display_get_registry(state_->display);
    wl_registry_add_listener(state_->registry, &kRegistryListener, state_.get());
    // The outputs are bound while this wait runs, so their geometry and mode may still be on the
    // way when it returns; the second roundtrip covers them.
    roundtrip(*this, state_->display, "the compositor's globals");
    if (state_->screencopy == nullptr)
        throw DesktopError(DesktopFailure::NotOffered,
            "the compositor does not offer wlr-screencopy (zwlr_screencopy_manager_v1): it lets no program read its screen");
    if (state_->shm == nullptr)
        throw DesktopError(DesktopFailure::NotOffered, "the compositor offers no shared memory (wl_shm)");
    if (state_->xdgOutputs == nullptr)
        throw DesktopError(DesktopFailure::NotOffered,
            "the compositor does not tell where its outputs lie (no zxdg_output_manager_v1)");
    // Left until after the first roundtrip because an output may be announced before the
    // xdg-output manager.
    for (const auto& output : state_->outputStates) {
        output->xdg = zxdg_output_manager_v1_get_xdg_output(state_->xdgOutputs, output->output);
        zxdg_output_v1_add_listener(output->xdg, &kXdgOutputListener, output.get());
    }
    roundtrip(*this, state_->display, "the outputs' places");
    for (const auto& output : state_->outputStates) {
        // An output that was given no logical size has no place in the layout and is left out. For
        // one turned a quarter, a 1920x1080 mode becomes 1080x1920 pixels, to match its logical
        // rect.
        if (!output->logical.isEmpty())
            state_->outputs.push_back({output->output, output->logical,
                output->sideways ? output->pixels.transposed() : output->pixels, output->name});
    }
}

WaylandConnection::~WaylandConnection() = default;

wl_shm* WaylandConnection::shm() const
{
    return state_->shm;
}

zwlr_screencopy_manager_v1* WaylandConnection::screencopy() const
{
    return state_->screencopy;
}

std::uint32_t WaylandConnection::screencopyVersion() const
{
    return state_->screencopyVersion;
}

const std::vector<WaylandOutput>& WaylandConnection::outputs() const
{
    return state_->outputs;
}

// Each turn handles queued events, tests `done`, then sleeps until the socket has something or the
// time is up. As `done` is tested before the deadline, an answer already handled counts even when
// it came late.
void WaylandConnection::dispatchUntil(const std::function<bool()>& done, const char* what)
{
    wl_display* display = state_->display;
    const Clock::time_point deadline = Clock::now() + state_->bound;
    for (;;) {
        if (wl_display_dispatch_pending(display) < 0)
            connectionFailed(display, what);
        if (done())
            return;
        // A successful prepare_read must be paired with read_events or cancel_read, which is why
        // each way out below cancels first.
        if (wl_display_prepare_read(display) != 0)
            continue; // events came in meanwhile: they are handled first
        // EAGAIN means the socket's buffer is full, not broken: the rest stays queued, and the
        // poll below also waits for room to write.
        const bool unsent = wl_display_flush(display) < 0;
        if (unsent && errno != EAGAIN) {
            wl_display_cancel_read(display);
            connectionFailed(display, what);
        }
        // Rounded up, so that 0.4 ms left polls for 1 ms; rounding down would give 0 and end the
        // wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display);
            refused("the compositor gave no answer within " + std::to_string(state_->bound.count())
                + " ms while we waited for " + what);
        }
        pollfd watched{wl_display_get_fd(display), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        // A timeout, a signal or mere room to write brings nothing to read. The loop starts over,
        // where the flush is tried again and the deadline checked.
        if (ready <= 0 || (watched.revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno != EINTR)
                refused(std::string("cannot wait for the compositor: ") + std::strerror(errno));
            continue;
        }
        // This only moves events from the socket into the queue; the dispatch at the top of the
        // next turn calls the listeners.
        if (wl_display_read_events(display) < 0)
            connectionFailed(display, what);
    }
}

} // namespace lv
