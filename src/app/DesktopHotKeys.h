#pragma once
// The two hot keys at start. Where the desktop gives the program global keys
// it holds them; where it does not but binds keys to commands itself (GNOME,
// sway), the user is asked once whether the desktop should run
// `lentevisor --capture` / `--record` on them, and the answer is kept in the
// settings file; elsewhere, or without that agreement, each key's warning
// says why it is not active.
#include "desktop/DesktopBackend.h"
#include "desktop/DesktopKeyBinding.h"

#include <QStringList>

class QWidget;

namespace lv {

class TSettingsHotKey;

void StartHotKeys(QWidget* parent, IDesktopBackend& desktop, IDesktopKeyBinding* binding, TSettingsHotKey& capture,
    TSettingsHotKey& record);

// Whether the user agreed that the desktop runs the program on its keys.
bool HotKeysBoundInDesktop();

// What binding the keys in the desktop came to.
struct DesktopBindings {
    QStringList configLines; // what keeps them in the desktop's configuration
    QStringList failures;    // why a key was not bound, for the user
};
// Binds `lentevisor --capture` and `--record` to the two keys in the desktop,
// in place of the keys bound before; the recording's not when it is the
// capture's key too.
DesktopBindings BindHotKeysInDesktop(IDesktopKeyBinding& binding, const TSettingsHotKey& capture,
    const TSettingsHotKey& record);

} // namespace lv
