/*
 * Puts the X11 helpers for grabbing, pointer drawing, window queries and hot keys behind the
 * desktop backend interface. The constructor asks once whether the server is XWayland, and that
 * stored answer later decides both the capabilities on offer and whether a grab is refused. A
 * single grab hands its failure to the callback, while opening a frame source throws. A frame
 * source then serves frame after frame, over a connection chosen by the thread that created it.
 */
#include "platform/x11/X11Desktop.h"

#include "platform/x11/ForegroundWindow.h"
#include "platform/x11/GlobalHotKey.h"
#include "platform/x11/PointerImage.h"
#include "platform/x11/ScreenGrab.h"
#include "platform/x11/WindowState.h"
#include "platform/x11/internal/Xcb.h"

#include <xcb/randr.h>

#include <QCoreApplication>
#include <QThread>

#include <string_view>
#include <utility>

namespace lv {

namespace {

// The same words as the grab code's own message, so the text does not depend on which check finds
// the display missing.
constexpr const char* kNoDisplayDetail = "Cannot grab the screen: no X11 display";
constexpr const char* kXWaylandDetail =
    "this is a Wayland desktop: its X11 server (XWayland) does not show the screen to X11 programs, "
    "so a grab would only give black pixels";

// The thread whose display connection GrabScreenInto uses: the application's
// (Qt's connection, or the program's own without a QGuiApplication).
bool onApplicationThread()
{
    // Without an application object every thread counts as the application's, and grabs then use
    // the program's own connection.
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// XWayland names its RandR outputs "XWAYLAND0", "XWAYLAND1"...: the only sign
// of it before the XWAYLAND extension (XWayland 23.1; Debian 12 has 22.1).
bool hasXWaylandOutput(const xcb::Context& x)
{
    // This reply belongs to xcb's cache for the connection and must not be freed, which is why it
    // is not wrapped in Owned like the others.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x.conn, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0)
        return false;
    // The "current" request returns what the server already knows and does not make it probe the
    // monitors again. A server too old for it answers with an error, which leaves the reply null.
    const xcb::Owned<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            x.conn, xcb_randr_get_screen_resources_current(x.conn, x.root), nullptr));
    if (!resources)
        return false;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    constexpr std::string_view kPrefix = "XWAYLAND";
    for (int i = 0; i < count; ++i) {
        // Each output costs a round trip of its own, and one that cannot be read is skipped
        // instead of ending the search.
        const xcb::Owned<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            x.conn, xcb_randr_get_output_info(x.conn, outputs[i], resources->config_timestamp), nullptr));
        if (!info)
            continue;
        // The name in the reply has no terminating zero, so its length must come along.
        // "XWAYLAND0" cut to eight characters matches the prefix; a shorter name such as "DP-1" is
        // compared whole and does not.
        const std::string_view name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
        if (name.substr(0, kPrefix.size()) == kPrefix)
            return true;
    }
    return false;
}

// Grabs one fixed area again and again into frames the caller keeps. The connection is picked at
// construction from the current thread, so a source must be created on the thread that will call
// grabInto and be destroyed there too. The frame has to be a 32-bit bitmap of frameSize().
class X11FrameSource final : public IFrameSource {
public:
    X11FrameSource(const QRect& area, bool pointer) : area_(area)
    {
        // The application's connection may grab through the shared segment;
        // another thread gets a connection of its own.
        if (!onApplicationThread())
            own_.emplace();
        if (pointer)
            pointer_.emplace();
    }

    QSize frameSize() const override { return area_.size(); }

    void grabInto(Bitmap& frame) override
    {
        try {
            if (own_)
                own_->GrabInto(area_, frame);
            else
                GrabScreenInto(area_, frame);
        } catch (const OutOfResourcesError& e) {
            // Callers of the interface see the backend's own error type; only running out of
            // resources or a refused copy is translated here, with its text kept.
            throw DesktopError(DesktopFailure::Refused, e.what());
        }
        // Must follow the grab, which overwrites the frame and would wipe out a pointer drawn
        // earlier.
        if (pointer_)
            pointer_->DrawInto(frame, area_);
    }

private:
    QRect area_;
    std::optional<ScreenGrabConnection> own_;
    std::optional<PointerImage> pointer_;
};

class X11GlobalKey final : public IGlobalKey {
public:
    X11GlobalKey(QKeyCombination key, std::function<void()> pressed)
        : key_(GlobalHotKey::kId, key), pressed_(std::move(pressed))
    {
        // The key object is sender and context at once, so the connection ends with it and the
        // captured this is not used after the wrapper is gone. The id is ignored because each
        // wrapper holds a single key.
        QObject::connect(&key_, &GlobalHotKey::activated, &key_, [this](int) { pressed_(); });
    }

    void setKey(QKeyCombination key) override { key_.setKey(key); }
    QKeyCombination key() const override { return key_.key(); }
    bool grab() override { return key_.grab(); }
    void release() override { key_.release(); }
    bool isGrabbed() const override { return key_.isGrabbed(); }

private:
    GlobalHotKey key_;
    std::function<void()> pressed_;
};

} // namespace

bool TX11Desktop::Connected()
{
    return static_cast<bool>(xcb::CurrentContext());
}

// The extension is asked for first; the slower walk over the outputs runs only when it is absent.
// The length passed is 9 - 1 = 8, since the protocol wants the name without its terminating zero.
bool TX11Desktop::ServerIsXWayland()
{
    const xcb::Context x = xcb::CurrentContext();
    if (!x)
        return false;
    constexpr char kName[] = "XWAYLAND";
    const xcb::Owned<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        x.conn, xcb_query_extension(x.conn, sizeof kName - 1, kName), nullptr));
    return (reply && reply->present != 0) || hasXWaylandOutput(x);
}

TX11Desktop::TX11Desktop() : xwayland_(ServerIsXWayland()) {}

// The display is looked up afresh on each call, while the XWayland answer is the stored one. The
// order matters for the reason given: a lost display is reported as such, even if the server had
// been XWayland.
void TX11Desktop::refuseUnreadableScreen() const
{
    if (!Connected())
        throw DesktopError(DesktopFailure::NoDesktop, kNoDisplayDetail);
    if (xwayland_)
        throw DesktopError(DesktopFailure::WaylandDesktop, kXWaylandDetail);
}

DesktopCapabilities TX11Desktop::capabilities() const
{
    DesktopCapabilities can = DesktopCapability::ActiveWindow | DesktopCapability::FollowWindow;
    // XWayland hands an X11 grab of a key only to X11 windows that have the
    // focus: no global key at all.
    if (!xwayland_)
        can |= DesktopCapability::RegionByCoordinates | DesktopCapability::PointerInFrames
            | DesktopCapability::GlobalKeys;
    return can;
}

QRect TX11Desktop::screenRect()
{
    return ScreenRect();
}

QRect TX11Desktop::primaryMonitorRect()
{
    return PrimaryMonitorRect();
}

// The callback runs once, before this function returns and on the calling thread, with either a
// picture or an error in the result.
void TX11Desktop::grab(const QRect& rect, std::function<void(GrabResult)> done)
{
    GrabResult result;
    try {
        refuseUnreadableScreen();
        result.picture = GrabScreen(rect);
    } catch (const OutOfResourcesError& e) {
        result.error = std::make_exception_ptr(DesktopError(DesktopFailure::Refused, e.what()));
    } catch (...) {
        // Whatever else was thrown keeps its type inside the result.
        result.error = std::current_exception();
    }
    // Stands outside the try block, so an exception thrown by the callback reaches the caller and
    // does not lead to a second call of it.
    done(std::move(result));
}

std::unique_ptr<IFrameSource> TX11Desktop::openFrameSource(const QRect& area, bool pointer,
    const std::atomic<bool>& /*stop: nothing is asked*/)
{
    // Checked before the source exists, so on XWayland the caller gets an exception at once and
    // not a run of black frames.
    refuseUnreadableScreen();
    return std::make_unique<X11FrameSource>(area, pointer);
}

std::optional<DesktopWindow> TX11Desktop::foregroundWindow()
{
    const ForegroundWindowInfo info = ForegroundWindow();
    // The optional is filled on every call; that no window was found can show only in the fields.
    return DesktopWindow{info.window, info.title, info.outerRect};
}

DesktopWindowId TX11Desktop::windowUnderPointer()
{
    return WindowUnderPointer();
}

QRect TX11Desktop::windowOuterRect(DesktopWindowId window)
{
    return WindowOuterRect(static_cast<unsigned long>(window));
}

bool TX11Desktop::isWindowViewable(DesktopWindowId window)
{
    // A minimized window or one on another workspace is still there for the
    // user: following it goes on.
    return IsWindowShown(static_cast<unsigned long>(window));
}

std::unique_ptr<IGlobalKey> TX11Desktop::makeGlobalKey(const GlobalKeyName& /*name: X11 keys have none*/,
    QKeyCombination key, std::function<void()> pressed)
{
    // Callers must be ready for a null pointer, which means that this desktop offers no global
    // keys.
    if (!can(DesktopCapability::GlobalKeys))
        return nullptr;
    return std::make_unique<X11GlobalKey>(key, std::move(pressed));
}

} // namespace lv
