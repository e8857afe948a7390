#pragma once
// What a capture needs from the desktop session it runs in: the pixels of an
// area, its windows, global keys. One implementation for each kind of session,
// chosen once at start (platform/session); the capture core, the recording
// and the window talk to the desktop only through this.
//
// Coordinates are desktop coordinates in device pixels: on X11 the root
// window's. A backend hands back only pixels the desktop really delivered:
// when it cannot read the screen it says so (DesktopError), never with a
// picture of its own making.
#include "desktop/DesktopFailure.h"
#include "platform/Bitmap.h"

#include <QFlags>
#include <QKeyCombination>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lv {

// What a backend can do. Without a capability, the calls that need it raise
// DesktopError(NotOffered) or give nothing, as each says.
enum class DesktopCapability : unsigned {
    RegionByCoordinates = 0x01, // grab(): any rectangle, no question asked of the user
    ActiveWindow = 0x02,        // foregroundWindow()
    FollowWindow = 0x04,        // windowUnderPointer(), windowOuterRect(), isWindowViewable()
    GlobalKeys = 0x08,          // makeGlobalKey(): keys heard whichever window has the focus
    PointerInFrames = 0x10,     // openFrameSource(..., pointer = true) draws the pointer
    PlacesWindows = 0x20,       // placeWindow(): our windows go where we say only through it
};
Q_DECLARE_FLAGS(DesktopCapabilities, DesktopCapability)
Q_DECLARE_OPERATORS_FOR_FLAGS(DesktopCapabilities)

// A window of another program (or ours), as the desktop names it; 0 is none.
using DesktopWindowId = std::uint64_t;

struct DesktopWindow {
    DesktopWindowId id = 0;
    QString title;   // at most 99 characters
    QRect outerRect; // frame and title bar included
};

// The outcome of one grab: the picture (device-dependent, the desktop's own
// pixel format), or why there is none.
struct GrabResult {
    Bitmap picture;
    std::exception_ptr error; // set when there is no picture: a DesktopError, or what the grab raised
};

// The frames of one recording, made on the thread that grabs them and used
// only there.
class IFrameSource {
public:
    virtual ~IFrameSource() = default;
    // The size of every frame, in the pixels the desktop reads out: the
    // area's own size where desktop coordinates are device pixels (X11),
    // more on a scaled Wayland output (twice the area at scale 2), as a
    // still grab of the area gives.
    virtual QSize frameSize() const = 0;
    // Writes the area as it is now into `frame`, a 32-bit bitmap of
    // frameSize() whose every byte is overwritten (parts off the screen
    // white). Raises DesktopError when the desktop does not deliver.
    virtual void grabInto(Bitmap& frame) = 0;
};

// What a global key does, as a desktop that lists programs' keys shows it:
// `id` stays the same from run to run ("lentevisor-capture"), so that the
// desktop can keep what the user chose for it; `title` is for people.
struct GlobalKeyName {
    QString id;
    QString title;
};

// Why grab() failed.
enum class GlobalKeyRefusal {
    HeldElsewhere, // another program holds the key
    NotConfirmed,  // the desktop did not confirm it (its question refused or left unanswered)
};

// A global key: `pressed` is called from the event loop each time it is hit.
class IGlobalKey {
public:
    virtual ~IGlobalKey() = default;
    // The key the next grab() takes; the one held is given back first.
    virtual void setKey(QKeyCombination key) = 0;
    virtual QKeyCombination key() const = 0;
    // All or nothing: false when another program holds the key; then nothing
    // stays grabbed. True also when it is held already.
    virtual bool grab() = 0;
    virtual void release() = 0;
    virtual bool isGrabbed() const = 0;
    // After grab() failed: why.
    virtual GlobalKeyRefusal refusal() const { return GlobalKeyRefusal::HeldElsewhere; }
};

// Makes the global keys of a desktop that gives them through a service of
// its own (the GlobalShortcuts portal) rather than through its display.
using GlobalKeyMaker =
    std::function<std::unique_ptr<IGlobalKey>(const GlobalKeyName&, QKeyCombination, std::function<void()>)>;

class IDesktopBackend {
public:
    virtual ~IDesktopBackend() = default;

    // "x11", "none": what LV_DESKTOP_BACKEND names to force this backend.
    virtual QString name() const = 0;
    virtual DesktopCapabilities capabilities() const = 0;
    bool can(DesktopCapability capability) const { return capabilities().testFlag(capability); }

    // Every monitor together, and the primary one (the first when none is
    // primary); empty when the backend cannot tell.
    virtual QRect screenRect() = 0;
    virtual QRect primaryMonitorRect() = 0;

    // Starts reading `rect` and calls `done` exactly once, on this thread,
    // with the picture or the failure: from the event loop, or before grab()
    // returns when the desktop answers at once. An empty rectangle gives an
    // empty picture.
    virtual void grab(const QRect& rect, std::function<void(GrabResult)> done) = 0;

    // The size of the picture grab() gives for `area`: its own size where
    // desktop coordinates are device pixels (X11); more where the desktop
    // lays out in logical units and reads out physical pixels (a Wayland
    // output at scale 2 doubles it). What the window tells the user a
    // capture of its hole will hold.
    virtual QSize pictureSize(const QRect& area) { return area.size(); }

    // Frames of `area` for a recording, with the pointer drawn in when
    // `pointer` and the backend can. Called on the thread that will grab.
    // Raises DesktopError when the desktop cannot deliver frames. A desktop
    // may first ask the user (which monitor to share): `stop` turning true
    // meanwhile takes the question away and gives up at once, with
    // DesktopError(Refused).
    virtual std::unique_ptr<IFrameSource> openFrameSource(const QRect& area, bool pointer,
        const std::atomic<bool>& stop) = 0;

    // The window the user works in; nothing without ActiveWindow.
    virtual std::optional<DesktopWindow> foregroundWindow() = 0;

    // Following another window (FollowWindow); 0, empty and false without it.
    virtual DesktopWindowId windowUnderPointer() = 0;
    virtual QRect windowOuterRect(DesktopWindowId window) = 0;
    // Whether the window is still there for the user: it exists and its
    // program shows it, minimized or on another workspace included.
    virtual bool isWindowViewable(DesktopWindowId window) = 0;

    // A global key that calls `pressed` (GlobalKeys); null without it.
    virtual std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName& name, QKeyCombination key,
        std::function<void()> pressed) = 0;

    // Gives a shown window of ours `geometry` (desktop coordinates), where
    // the window manager does not honour a program's own moves and resizes,
    // nor where a window was before it was hidden (PlacesWindows: sway
    // centres a floating X11 window on each). False when the window is not
    // placed: not known to the desktop yet (just shown), or no such desktop.
    virtual bool placeWindow(DesktopWindowId /*window*/, const QRect& /*geometry*/) { return false; }
};

// grab() waited for: the picture, or the failure raised. Events keep flowing
// while the desktop takes its time; without a QCoreApplication, only a desktop
// that answers at once can be waited for.
Bitmap GrabAndWait(IDesktopBackend& backend, const QRect& rect);

} // namespace lv
