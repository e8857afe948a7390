#pragma once
// What every call to xdg-desktop-portal shares: where the portal lives on
// the session bus, and the Request and Session objects it answers through.
#include <QDBusConnection>
#include <QString>

namespace lv {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
inline constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

QDBusConnection PortalBus();

// A token of our own for each call ("handle_token", "session_handle_token"),
// so that two calls (or two programs of the same name on one bus) never
// wait on the same Request.
QString NewPortalToken();

// The Request object path the portal makes for `token`: our unique name
// without its ':' and with '_' for each '.', then the token.
QString PortalRequestPath(const QString& token);

} // namespace lv
