#include "platform/session/ChooseDesktop.h"

#include "desktop/UnreadableDesktop.h"
#include "platform/gnome/GnomeDisplayScale.h"
#include "platform/portal/PortalDesktop.h"
#include "platform/portal/PortalGlobalKey.h"
#include "platform/wlroots/ScreencopyProbe.h"
#include "platform/wlroots/WlrootsDesktop.h"
#include "platform/x11/X11Desktop.h"

#include <QByteArray>
#include <QtGlobal>

namespace lv {

namespace {

constexpr const char* kNoDesktopDetail = "no desktop to capture from (neither an X display nor a Wayland session)";
constexpr const char* kWaylandDetail =
    "this Wayland desktop lets no program read its screen: its compositor offers no wlr-screencopy, and no desktop "
    "portal (xdg-desktop-portal) takes screenshots for it";

std::unique_ptr<IDesktopBackend> unreadable()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::make_unique<TUnreadableDesktop>(DesktopFailure::WaylandDesktop, kWaylandDetail);
    return std::make_unique<TUnreadableDesktop>(DesktopFailure::NoDesktop, kNoDesktopDetail);
}

// Global keys through the portal where it offers them (KDE Plasma; Hyprland's
// portal); `startPortal` false asks only a portal already running.
GlobalKeyMaker portalKeys(bool startPortal)
{
    return PortalOffersGlobalShortcuts(startPortal) ? GlobalKeyMaker(&MakePortalGlobalKey) : GlobalKeyMaker();
}

// The portal's pictures are placed by XWayland's root window, which spans
// the compositor's logical layout; GNOME tells its scale through mutter.
std::unique_ptr<IDesktopBackend> portal()
{
    auto x11 = std::make_shared<TX11Desktop>();
    const bool gnome = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':')).contains(
        QLatin1String("GNOME"), Qt::CaseInsensitive);
    return std::make_unique<TPortalDesktop>(
        DesktopLayout{
            [x11] { return TX11Desktop::Connected() ? x11->screenRect() : QRect(); },
            [x11] { return TX11Desktop::Connected() ? x11->primaryMonitorRect() : QRect(); },
            gnome ? std::function<double(const QRect&)>(&GnomeScaleOf) : nullptr,
        },
        portalKeys(true));
}

// A Wayland desktop that lets no client copy its screen (GNOME Shell, KDE
// Plasma) but has a portal that takes screenshots. Decided once.
bool choosesPortal()
{
    static const bool chosen = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !CompositorOffersScreencopy()
        && TPortalDesktop::Available();
    return chosen;
}

} // namespace

bool ChoosesWlroots()
{
    static const bool chosen = [] {
        const QByteArray forced = qgetenv(kDesktopBackendVariable);
        if (forced == "wlroots")
            return true;
        if (forced == "x11" || forced == "portal" || forced == "none")
            return false;
        return TWlrootsDesktop::Available();
    }();
    return chosen;
}

std::unique_ptr<IDesktopBackend> ChooseDesktop()
{
    const QByteArray forced = qgetenv(kDesktopBackendVariable);
    if (forced == "x11")
        return std::make_unique<TX11Desktop>();
    if (forced == "none")
        return unreadable();
    if (forced == "portal")
        return portal();
    // sway binds keys to commands itself; a wlroots desktop whose portal
    // runs may give keys through it.
    if (forced == "wlroots" || ChoosesWlroots())
        return std::make_unique<TWlrootsDesktop>(portalKeys(false));
    if (choosesPortal())
        return portal();
    if (TX11Desktop::Connected())
        return std::make_unique<TX11Desktop>();
    return unreadable();
}

} // namespace lv
