#pragma once
// The desktop as an X11 session: grabs of the root window (MIT-SHM in bands,
// the core request as fallback), EWMH for the foreground window, XGrabKey for
// global keys, XFixes for the pointer in recorded frames.
//
// Under XWayland the root window is not the screen: the server answers a grab
// with zeros (or refuses it), so there this backend refuses every grab with
// DesktopFailure::WaylandDesktop instead of handing back a black picture.
// Nor are there global keys: XWayland hands a key grab to us only while an
// X11 window has the focus.
#include "desktop/DesktopBackend.h"

#include <optional>

namespace lv {

class TX11Desktop final : public IDesktopBackend {
public:
    // Whether an X display is reachable now: Qt's xcb connection, or without a
    // QGuiApplication the program's own (DisplayConnection).
    static bool Connected();
    // Whether the connected X server is XWayland (it offers the XWAYLAND
    // extension, or names its outputs as XWayland does); false without a display.
    static bool ServerIsXWayland();

    // Asks the server, once, whether it is XWayland: the answer holds for the
    // whole run, and threads that grab frames only read it.
    TX11Desktop();

    QString name() const override { return QStringLiteral("x11"); }
    DesktopCapabilities capabilities() const override;
    QRect screenRect() override;
    QRect primaryMonitorRect() override;
    void grab(const QRect& rect, std::function<void(GrabResult)> done) override;
    std::unique_ptr<IFrameSource> openFrameSource(const QRect& area, bool pointer,
        const std::atomic<bool>& stop) override;
    std::optional<DesktopWindow> foregroundWindow() override;
    DesktopWindowId windowUnderPointer() override;
    QRect windowOuterRect(DesktopWindowId window) override;
    bool isWindowViewable(DesktopWindowId window) override;
    std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName& name, QKeyCombination key,
        std::function<void()> pressed) override;

private:
    // Raises the reason the screen cannot be read now, if there is one.
    void refuseUnreadableScreen() const;

    const bool xwayland_;
};

} // namespace lv
