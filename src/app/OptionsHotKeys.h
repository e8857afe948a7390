#pragma once
// The main window's two hot keys handed to the options dialog: new keys are
// grabbed in place of the old ones (or bound in the desktop, where the user
// agreed to that), kept in the settings file and named in the menu.
#include "dialogs/HotKeyHolder.h"

#include <functional>

namespace lv {

class IDesktopKeyBinding;
class TSettingsHotKey;

class TOptionsHotKeys : public IHotKeyHolder {
public:
    // All of them outlive this object. `binding`: the desktop's own key
    // bindings, or none. `shown` names the keys held in the menu.
    TOptionsHotKeys(TSettingsHotKey& capture, TSettingsHotKey& record, IDesktopKeyBinding* binding,
        std::function<void()> shown);

    QKeyCombination captureKey() const override;
    QKeyCombination recordKey() const override;
    HotKeysTaken takeKeys(QKeyCombination capture, QKeyCombination record) override;

private:
    // Grabs both keys in place of the ones held; all or nothing. Empty when
    // they are held, else why not.
    QString grabBoth(QKeyCombination capture, QKeyCombination record);
    // Keeps both in the settings file; empty when done, else what the user should know.
    QString store() const;

    TSettingsHotKey& capture_;
    TSettingsHotKey& record_;
    IDesktopKeyBinding* binding_;
    std::function<void()> shown_;
};

} // namespace lv
