#pragma once
// The desktop as a wlroots compositor (sway and its kin): the screen read
// through our own wlr-screencopy client, the outputs' places through
// xdg-output, the focused window through sway's IPC where there is one.
//
// Coordinates are the compositor's logical layout (those XWayland's root
// uses); a grab's picture is in physical pixels, so at output scale 2 a
// 350x250 area gives a 700x500 picture, and so does each recorded frame.
#include "desktop/DesktopBackend.h"

namespace lv {

class TWlrootsDesktop final : public IDesktopBackend {
public:
    // A wlroots compositor is there to read: WAYLAND_DISPLAY names one that
    // offers wlr-screencopy.
    static bool Available();

    // `keys`: where global keys come from, when the session offers them
    // (none from the compositor itself).
    explicit TWlrootsDesktop(GlobalKeyMaker keys = {});

    QString name() const override { return QStringLiteral("wlroots"); }
    DesktopCapabilities capabilities() const override;
    // Empty when the compositor cannot be reached.
    QRect screenRect() override;
    // sway's focused output; without sway's IPC the first output.
    QRect primaryMonitorRect() override;
    void grab(const QRect& rect, std::function<void(GrabResult)> done) override;
    QSize pictureSize(const QRect& area) override;
    std::unique_ptr<IFrameSource> openFrameSource(const QRect& area, bool pointer,
        const std::atomic<bool>& stop) override;
    std::optional<DesktopWindow> foregroundWindow() override;
    DesktopWindowId windowUnderPointer() override { return 0; }
    QRect windowOuterRect(DesktopWindowId) override { return {}; }
    bool isWindowViewable(DesktopWindowId) override { return false; }
    std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName& name, QKeyCombination key,
        std::function<void()> pressed) override;
    // Through sway's IPC (our windows are XWayland's, named by their X11 id);
    // other wlroots compositors have no way for it.
    bool placeWindow(DesktopWindowId window, const QRect& geometry) override;

private:
    const bool swayIpc_;
    const GlobalKeyMaker keys_;
};

} // namespace lv
