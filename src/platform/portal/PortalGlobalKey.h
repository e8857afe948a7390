#pragma once
// A global key through org.freedesktop.portal.GlobalShortcuts (KDE Plasma;
// Hyprland's portal): a session of the portal's holding one shortcut, which
// the portal calls Activated whichever window has the focus. The desktop may
// ask the user to confirm the key, or let them choose another, the first
// time; what it decides is its own.
#include "desktop/DesktopBackend.h"

#include <QString>

namespace lv {

// Whether the session's portal offers global shortcuts: one D-Bus roundtrip.
// Without `startPortal` only a portal already running is asked (a compositor
// whose keys come from elsewhere does not start one for the question).
bool PortalOffersGlobalShortcuts(bool startPortal);

// The key as the portal's "preferred_trigger" names it: "CTRL+SHIFT+F12".
// Empty for a key that has no name.
QString PortalTrigger(QKeyCombination key);

// The GlobalKeyMaker of a session whose portal offers global shortcuts. Its
// grab() opens the session and binds the shortcut, waiting (events flowing)
// for the desktop's answer: at once when it knows the key, else once the user
// has answered its question. A failed grab is GlobalKeyRefusal::NotConfirmed.
std::unique_ptr<IGlobalKey> MakePortalGlobalKey(const GlobalKeyName& name, QKeyCombination key,
    std::function<void()> pressed);

} // namespace lv
