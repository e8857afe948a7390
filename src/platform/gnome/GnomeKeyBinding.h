#pragma once
// Keys bound in GNOME: custom keybindings of gnome-settings-daemon's
// media-keys plugin, written with the gsettings tool. GNOME keeps them in
// the user's settings, and runs the command however the session is started.
#include "desktop/DesktopKeyBinding.h"

namespace lv {

class TGnomeKeyBinding final : public IDesktopKeyBinding {
public:
    // A GNOME session (XDG_CURRENT_DESKTOP names it) with gsettings installed.
    static bool Available();

    QString desktopName() const override;
    QString bind(const QString& id, const QString& title, QKeyCombination key, const QStringList& command) override;
};

// The accelerator GNOME reads for `key`: "<Control><Shift>F12"; empty when
// the key has no name.
QString GnomeAccelerator(QKeyCombination key);

// `command` as one line that GNOME splits back into the same words (it
// follows the shell's quoting rules, without running a shell).
QString GnomeCommandLine(const QStringList& command);

// gsettings' names for one binding.
inline constexpr const char* kGnomeMediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
inline constexpr const char* kGnomeCustomBindingSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
inline constexpr const char* kGnomeCustomBindingsFolder = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

} // namespace lv
