#pragma once
// Where the program keeps its settings file and, by default, its captures.
// Beside the executable when its folder can be written (a copy run from where
// it was built or unpacked); otherwise in the per-user places of the desktop:
// $XDG_CONFIG_HOME/lentevisor/Lentevisor.ini and the pictures folder + "capturas/".
#include <QString>

namespace lv {

QString SettingsFilePath();       // full path of Lentevisor.ini
QString DefaultCapturesFolder();  // ends with "/"

} // namespace lv
