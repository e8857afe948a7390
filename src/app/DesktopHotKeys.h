#pragma once
// The two hot keys at start. Where the desktop gives the program global keys
// it holds them; where it does not but binds keys to commands itself (GNOME,
// sway), the user is asked once whether the desktop should run
// `lentevisor --capture` / `--record` on them, and the answer is kept in the
// settings file; elsewhere, or without that agreement, each key's warning
// says why it is not active.
#include "desktop/DesktopBackend.h"
#include "desktop/DesktopKeyBinding.h"

class QWidget;

namespace lv {

class TSettingsHotKey;

void StartHotKeys(QWidget* parent, IDesktopBackend& desktop, IDesktopKeyBinding* binding, TSettingsHotKey& capture,
    TSettingsHotKey& record);

} // namespace lv
