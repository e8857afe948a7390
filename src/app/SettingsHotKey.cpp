#include "app/SettingsHotKey.h"

#include "app/ShowMessage.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "platform/x11/GlobalHotKey.h"

namespace lv {

TSettingsHotKey::TSettingsHotKey(IDesktopBackend& desktop, QLatin1StringView settingsKey,
    QKeyCombination defaultKey, std::function<void()> pressed)
    : key_(GlobalHotKey::parseKey(
          TProfileFile(SettingsFilePath()).readString(settings::kSection, settingsKey, {}))
              .value_or(defaultKey)),
      globalKey_(desktop.makeGlobalKey(key_, std::move(pressed)))
{
}

TSettingsHotKey::~TSettingsHotKey() = default;

bool TSettingsHotKey::grab(std::optional<QKeyCombination> key)
{
    if (key) {
        key_ = *key;
        if (globalKey_)
            globalKey_->setKey(key_);
    }
    return globalKey_ && globalKey_->grab();
}

void TSettingsHotKey::grabOrWarn(QWidget* parent)
{
    if (grab())
        return;
    // Only a key that exists can be held by another program.
    const QString text = globalKey_
        ? QStringLiteral("No se pudo registrar la hot-key %1 porque está siendo usada por otra aplicación.")
        : QStringLiteral("No se pudo registrar la hot-key %1 porque este escritorio no deja que los programas "
                         "usen teclas globales.");
    ShowMessage(parent, MessageIcon::Warning, QStringLiteral("Hot-key no activada"),
        text.arg(GlobalHotKey::displayName(key_)));
}

} // namespace lv
