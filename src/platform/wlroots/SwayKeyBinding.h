#pragma once
// Keys bound in sway: `bindsym` sent through swaymsg while sway runs. sway
// forgets them when it restarts; its configuration file keeps them for good.
#include "desktop/DesktopKeyBinding.h"

namespace lv {

class TSwayKeyBinding final : public IDesktopKeyBinding {
public:
    // sway's IPC socket is named (SWAYSOCK) and swaymsg is installed.
    static bool Available();

    QString desktopName() const override;
    QString bind(const QString& id, const QString& title, QKeyCombination key, const QStringList& command) override;
};

// sway's name for `key`: "Ctrl+Shift+F12"; empty when the key has no name.
QString SwayKeyCombo(QKeyCombination key);

// The bindsym command for `key` and `command`, as swaymsg takes it and as a
// line of sway's configuration file; empty when a word of `command` holds a
// character that sway's command parser or the shell it runs would read (the
// words go unquoted: sway strips quotes before the shell sees them).
QString SwayBindsym(QKeyCombination key, const QStringList& command);

} // namespace lv
