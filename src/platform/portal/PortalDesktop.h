#pragma once
// The desktop as xdg-desktop-portal shows it (GNOME Shell, KDE Plasma): the
// screen is read through the Screenshot portal, one picture of the whole
// desktop in physical pixels, of which a grab keeps the area asked for.
//
// Coordinates are the compositor's logical layout, as XWayland's root window
// has it; the portal does not tell that layout, so the backend is given where
// it learns it. A grab's picture is in physical pixels: at scale 2 a 350x250
// area is a 700x500 picture.
//
// A recording's frames come from the portal's ScreenCast: one monitor,
// chosen by the user the first time, read through PipeWire.
//
// The portal tells no foreground window and follows no window: those are not
// offered. Global keys are where the desktop's portal gives them.
#include "desktop/DesktopBackend.h"

#include <QObject>

#include <functional>

namespace lv {

// Where the desktop's monitors lie (empty when it cannot be told).
struct DesktopLayout {
    std::function<QRect()> screen;  // every monitor together
    std::function<QRect()> primary; // the primary monitor
    // Physical pixels for each logical one where an area lies (1 when the
    // layout is in physical pixels); empty when the desktop does not tell.
    std::function<double(const QRect&)> scale;
};

class TPortalDesktop final : public IDesktopBackend {
public:
    // Whether the session bus has a desktop portal offering Screenshot; one
    // D-Bus roundtrip, and the portal is started if it is not running yet.
    static bool Available();

    // `keys`: where global keys come from, when the desktop offers them.
    explicit TPortalDesktop(DesktopLayout layout, GlobalKeyMaker keys = {});
    ~TPortalDesktop() override;

    QString name() const override { return QStringLiteral("portal"); }
    DesktopCapabilities capabilities() const override;
    QRect screenRect() override;
    QRect primaryMonitorRect() override;
    // The area's size times the desktop's scale there, where it tells.
    QSize pictureSize(const QRect& area) override;
    // Answers from the event loop: the portal is asked, and the picture
    // comes with its Response.
    void grab(const QRect& rect, std::function<void(GrabResult)> done) override;
    // Opens a screen cast of the monitor (see PortalFrameSource).
    std::unique_ptr<IFrameSource> openFrameSource(const QRect& area, bool pointer,
        const std::atomic<bool>& stop) override;
    std::optional<DesktopWindow> foregroundWindow() override { return std::nullopt; }
    DesktopWindowId windowUnderPointer() override { return 0; }
    QRect windowOuterRect(DesktopWindowId) override { return {}; }
    bool isWindowViewable(DesktopWindowId) override { return false; }
    std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName& name, QKeyCombination key,
        std::function<void()> pressed) override;

private:
    DesktopLayout layout_;
    GlobalKeyMaker keys_;
    // The calls still waiting for the portal: they go with the backend.
    QObject calls_;
};

} // namespace lv
