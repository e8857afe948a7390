#pragma once
// A desktop that runs a command on a key whichever window has the focus: the
// way to a hot key on desktops that give programs no global keys (GNOME's
// and sway's Wayland sessions). Each desktop's own in platform/, chosen once
// in platform/session.
#include "platform/Errors.h"

#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <string>

namespace lv {

enum class KeyBindingFailure {
    KeyWithoutName, // the desktop has no name for the key
    ProgramPath,    // the desktop's binding cannot hold the program's path as it is
    Refused,        // the desktop's own tool failed or refused (its words are the detail)
};

class KeyBindingError : public Error {
public:
    KeyBindingError(KeyBindingFailure failure, const std::string& detail) : Error(detail), failure_(failure) {}
    KeyBindingFailure failure() const { return failure_; }

private:
    KeyBindingFailure failure_;
};

class IDesktopKeyBinding {
public:
    virtual ~IDesktopKeyBinding() = default;

    // The desktop as its user knows it: "GNOME", "sway".
    virtual QString desktopName() const = 0;

    // From now on `key` runs `command` (an absolute program path and its
    // arguments). `id` names the binding (a-z, 0-9 and '-'): binding the
    // same id again replaces it, so the program may bind at every start.
    // `title` is what the desktop's settings show. Raises KeyBindingError.
    // Gives the line that keeps the binding in the desktop's configuration
    // file where the desktop forgets it when it restarts; empty where it
    // keeps it itself.
    virtual QString bind(const QString& id, const QString& title, QKeyCombination key, const QStringList& command) = 0;
};

// The name the desktop's key tables (xkbcommon's keysym names, which GNOME
// and sway both read) give `key`'s key without its modifiers: "F12", "a",
// "Print". Empty for a key without one here.
QString KeySymName(Qt::Key key);

// How a desktop writes the modifiers before a key's name: "Ctrl+",
// "<Control>", "CTRL+".
struct ModifierNames {
    const char* control;
    const char* shift;
    const char* alt;
    const char* meta;
};

// `key` as a desktop's own key syntax writes it: the modifiers held (in the
// order Ctrl, Shift, Alt, Meta) and then KeySymName(); empty for a key
// without a name.
QString KeyInDesktopSyntax(QKeyCombination key, const ModifierNames& names);

// A key as the program's messages and dialogs name it: "CTRL+F12",
// "CTRL+SHIFT+F11".
QString KeyDisplayName(QKeyCombination key);

} // namespace lv
