/*
 * Ties a key named in the settings file to the desktop's global key. The constructor settles which
 * key to use and keeps the file's text if it was unusable; grab() then takes the key, and
 * grabFailure() words the reason from the state the last attempt left. key_ is kept up to date
 * even where the desktop has no global keys, so messages can still name it.
 */
#include "app/SettingsHotKey.h"

#include "app/ShowMessage.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "platform/x11/GlobalHotKey.h"

namespace lv {

namespace {

// The key the settings file names, or `defaultKey`; `unusable` gets the
// file's text when it names no key we can use.
QKeyCombination keyOfSettings(QLatin1StringView settingsKey, QKeyCombination defaultKey, QString& unusable)
{
    // A missing or blank entry is not an error: it gives the default key and leaves `unusable`
    // empty.
    const QString text = TProfileFile(SettingsFilePath()).readString(settings::kSection, settingsKey, {}).trimmed();
    if (text.isEmpty())
        return defaultKey;
    if (const auto key = GlobalHotKey::parseKey(text))
        return *key;
    unusable = text;
    return defaultKey;
}

} // namespace

// The members' order in the class matters: keyOfSettings writes into unusableSetting_, which must
// already be constructed, and key_ must be set before the global key is made from it. `action` is
// kept by reference and has to outlive this object.
TSettingsHotKey::TSettingsHotKey(IDesktopBackend& desktop, const HotKeyAction& action,
    QLatin1StringView settingsKey, QKeyCombination defaultKey, std::function<void()> pressed)
    : action_(action), key_(keyOfSettings(settingsKey, defaultKey, unusableSetting_)),
      globalKey_(desktop.makeGlobalKey({QLatin1String(action.id), ActionTitle(action)}, key_, std::move(pressed)))
{
}

void TSettingsHotKey::warnUnusableSetting(QWidget* parent) const
{
    if (unusableSetting_.isEmpty())
        return;
    // Both values go into one arg() call, so a "%2" inside the file's own text is not taken for a
    // placeholder.
    ShowMessage(parent, MessageIcon::Warning, QStringLiteral("Hot-key no activada"),
        QStringLiteral("No se pudo registrar la hot-key %1 del archivo de configuración porque no es una tecla que "
                       "se pueda usar (no existe, o el sistema la reserva, como CTRL+ALT+F1 a F12 para cambiar de "
                       "consola). Se usa %2 en su lugar.")
            .arg(unusableSetting_, GlobalHotKey::displayName(key_)));
}

TSettingsHotKey::~TSettingsHotKey() = default;

bool TSettingsHotKey::grab(std::optional<QKeyCombination> key)
{
    // The new key stays in key_ even when the grab fails, so grabFailure() names the key that was
    // tried.
    if (key)
        setKey(*key);
    return globalKey_ && globalKey_->grab();
}

void TSettingsHotKey::setKey(QKeyCombination key)
{
    key_ = key;
    if (globalKey_)
        globalKey_->setKey(key_);
}

void TSettingsHotKey::release()
{
    if (globalKey_)
        globalKey_->release();
}

QString TSettingsHotKey::grabFailure() const
{
    QString text;
    // The null case comes first because refusal() can only be asked of an existing key. Each text
    // keeps its %1 until the common return fills it.
    if (!globalKey_)
        text = QStringLiteral("No se pudo registrar la hot-key %1 porque este escritorio no deja que los programas "
                              "usen teclas globales.");
    else if (globalKey_->refusal() == GlobalKeyRefusal::NotConfirmed)
        text = QStringLiteral("No se pudo registrar la hot-key %1 porque el escritorio no la confirmó: se rechazó "
                              "su pregunta o quedó sin respuesta.");
    else // only a key that exists can be held by another program
        text = QStringLiteral("No se pudo registrar la hot-key %1 porque está siendo usada por otra aplicación.");
    return text.arg(GlobalHotKey::displayName(key_));
}

void TSettingsHotKey::grabOrWarn(QWidget* parent)
{
    if (grab())
        return;
    ShowMessage(parent, MessageIcon::Warning, QStringLiteral("Hot-key no activada"), grabFailure());
}

} // namespace lv
