#pragma once
// A global hot key the user may choose in the settings file: the capture's
// and the recording's keys follow the same rules. A key from the file that can
// be grabbed, else the default (and the user is told); a key another program
// holds is reported and the program goes on without it.
#include "app/HotKeyActions.h"
#include "desktop/DesktopBackend.h"

#include <QKeyCombination>
#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lv {

class TSettingsHotKey {
public:
    // Reads the key named `settingsKey` now; nothing is grabbed yet.
    // `pressed` is called from the event loop each time the key is hit.
    TSettingsHotKey(IDesktopBackend& desktop, const HotKeyAction& action, QLatin1StringView settingsKey,
        QKeyCombination defaultKey, std::function<void()> pressed);
    ~TSettingsHotKey();
    TSettingsHotKey(const TSettingsHotKey&) = delete;
    TSettingsHotKey& operator=(const TSettingsHotKey&) = delete;

    const HotKeyAction& action() const { return action_; }
    // The key held, or the one the next grab() takes.
    QKeyCombination key() const { return key_; }
    // Grabs the key again, or `key` in its place; false when another program
    // holds it or the desktop has no global keys.
    bool grab(std::optional<QKeyCombination> key = std::nullopt);
    // `key` in place of the key held, not grabbed yet.
    void setKey(QKeyCombination key);
    // Gives the key back (it stays the key a later grab() takes).
    void release();
    // Whether this desktop lets programs hold global keys at all.
    bool desktopHasGlobalKeys() const { return globalKey_ != nullptr; }
    // grab(), and a warning over `parent` when it fails.
    void grabOrWarn(QWidget* parent);
    // Why the key was not grabbed, after grab() failed: held by another
    // program, or a desktop without global keys.
    QString grabFailure() const;
    // The settings file's value when it names no key we can use (the
    // default key is taken instead); empty when it was usable or unset.
    const QString& unusableSetting() const { return unusableSetting_; }
    // Warns over `parent` that the file's key is not used, when it is not.
    void warnUnusableSetting(QWidget* parent) const;

private:
    const HotKeyAction& action_;
    QString unusableSetting_;
    QKeyCombination key_;
    std::unique_ptr<IGlobalKey> globalKey_; // null when the desktop has no global keys
};

} // namespace lv
