#pragma once
// The program's two hot keys as the options dialog sees them: the dialog
// shows and checks the keys the user types; whoever holds the keys (the main
// window) says whether the desktop gives them to us and takes them.
#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

namespace lv {

// What taking new keys came to.
struct HotKeysTaken {
    bool taken = false;  // false: refused, the keys held before are still held
    QString message;     // why they were refused, or what the user should know; empty when all went well
    bool notActive = false; // taken, but the desktop did not bind them: the message says why
};

class IHotKeyHolder {
public:
    virtual ~IHotKeyHolder() = default;
    virtual QKeyCombination captureKey() const = 0;
    virtual QKeyCombination recordKey() const = 0;
    // Holds `capture` and `record` from now on in place of the keys held,
    // keeps them in the settings file and names them in the menu; all or
    // nothing.
    virtual HotKeysTaken takeKeys(QKeyCombination capture, QKeyCombination record) = 0;
};

// Why the dialog cannot take these keys before asking the desktop: no key,
// several keys in a row, a typing key without Ctrl, Alt or the Windows key,
// or one key for both. Empty when nothing speaks against them.
QString HotKeyRefusal(const QKeySequence& capture, const QKeySequence& record);

} // namespace lv
