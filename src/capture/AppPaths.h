#pragma once
// Where the program keeps its settings file and, by default, its captures.
// A copy run from where it was built or unpacked keeps them beside its
// executable, when that folder can be written. An installed copy, or one in a
// folder the user cannot write, uses the per-user places of the desktop:
// $XDG_CONFIG_HOME/lentevisor/Lentevisor.ini and the pictures folder + "capturas/".
#include <QString>

namespace lv {

// The places of a program whose executable lies in `executableDir`.
class AppPlaces {
public:
    explicit AppPlaces(QString executableDir);

    bool perUser() const { return perUser_; }
    QString settingsFile() const;           // full path of Lentevisor.ini
    QString defaultCapturesFolder() const;  // ends with "/"
    // Makes a missing captures folder. The per-user default comes with its
    // parents (a new account may have no pictures folder yet); a folder the
    // user chose gets only its last level, and a failure shows up later as a
    // failed save.
    void createCapturesFolder(const QString& folder) const;

private:
    QString executableDir_;
    bool perUser_;
};

// The places of this program.
AppPlaces ThisProgramPlaces();
QString SettingsFilePath();
QString DefaultCapturesFolder();
void CreateCapturesFolder(const QString& folder);

} // namespace lv
