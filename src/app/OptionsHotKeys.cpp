/*
 * Puts a new pair of hot keys in place of the old one. Where the desktop has global keys, both are
 * grabbed or the change is refused; elsewhere they are only set, and bound in the desktop if that
 * has been arranged. An accepted pair is then saved and shown, while a refusal returns before
 * either step.
 */
#include "app/OptionsHotKeys.h"

#include "app/DesktopHotKeys.h"
#include "app/SettingsHotKey.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "platform/x11/GlobalHotKey.h"

#include <QKeySequence>
#include <QStringList>

namespace lv {

namespace {

// The key as the settings file writes it, which GlobalHotKey::parseKey reads back.
QString settingsText(QKeyCombination key)
{
    // Portable text does not change with the user's language, so the file reads the same under any
    // locale; messages use displayName() instead.
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString unusableText(QKeyCombination key)
{
    return QStringLiteral("No se pudo registrar la hot-key %1 porque no es una tecla que se pueda usar (no existe, o "
                          "el sistema la reserva, como CTRL+ALT+F1 a F12 para cambiar de consola).")
        .arg(GlobalHotKey::displayName(key));
}

} // namespace

TOptionsHotKeys::TOptionsHotKeys(TSettingsHotKey& capture, TSettingsHotKey& record, IDesktopKeyBinding* binding,
    std::function<void()> shown)
    : capture_(capture), record_(record), binding_(binding), shown_(std::move(shown))
{
}

QKeyCombination TOptionsHotKeys::captureKey() const
{
    return capture_.key();
}

QKeyCombination TOptionsHotKeys::recordKey() const
{
    return record_.key();
}

HotKeysTaken TOptionsHotKeys::takeKeys(QKeyCombination capture, QKeyCombination record)
{
    // Both are checked before either is touched, so an unusable second key leaves the first as it
    // was. The check goes through the settings text because a key that cannot be parsed from it
    // could not be read back from the file.
    for (const QKeyCombination key : {capture, record}) {
        if (!GlobalHotKey::parseKey(settingsText(key)))
            return {false, unusableText(key)};
    }
    QStringList notes;
    bool notActive = false;
    if (capture_.desktopHasGlobalKeys()) {
        if (const QString refusal = grabBoth(capture, record); !refusal.isEmpty())
            return {false, refusal};
    } else {
        // Set before the binding below, which is handed these objects and not the new keys.
        capture_.setKey(capture);
        record_.setKey(record);
        if (binding_ && HotKeysBoundInDesktop()) {
            const QStringList failures = BindHotKeysInDesktop(*binding_, capture_, record_).failures;
            // Failed bindings do not refuse the keys: they stay set and are saved, and the result
            // says they are not active.
            notActive = !failures.isEmpty();
            notes << failures;
        } else {
            notes << QStringLiteral("Este escritorio no deja que los programas usen teclas globales: %1 y %2 quedan "
                                    "guardadas para cuando el escritorio las asocie a \"lentevisor --capture\" y "
                                    "\"lentevisor --record\".")
                         .arg(GlobalHotKey::displayName(capture), GlobalHotKey::displayName(record));
        }
    }
    if (const QString stored = store(); !stored.isEmpty())
        notes << stored;
    // Comes after the keys have changed, so that what is shown is the new pair.
    if (shown_)
        shown_();
    return {true, notes.join(QStringLiteral("\n\n")), notActive};
}

QString TOptionsHotKeys::grabBoth(QKeyCombination capture, QKeyCombination record)
{
    // Remembered before the release, to be put back if either new key is refused.
    const QKeyCombination oldCapture = capture_.key();
    const QKeyCombination oldRecord = record_.key();
    // Both given back first: the two may trade keys.
    capture_.release();
    record_.release();
    TSettingsHotKey* failed = nullptr;
    if (!capture_.grab(capture))
        failed = &capture_;
    else if (!record_.grab(record))
        failed = &record_;
    if (!failed)
        return {};
    // Read before the calls below use the same object again.
    const QString refusal = failed->grabFailure();
    // Also gives back a capture key that was just granted: with F9 and F10 held, F11 granted and
    // F12 refused, F11 is released and F9 and F10 are grabbed again.
    capture_.release();
    record_.release();
    capture_.grab(oldCapture);
    // The recording never held its key when it was the capture's too.
    if (oldRecord != oldCapture)
        record_.grab(oldRecord);
    else
        record_.setKey(oldRecord);
    return refusal;
}

QString TOptionsHotKeys::store() const
{
    const QString path = SettingsFilePath();
    TProfileFile file(path);
    // Writes what the two objects hold now, so it must run after the keys have been grabbed or
    // set.
    file.writeString(settings::kSection, settings::kHotKey, settingsText(capture_.key()));
    file.writeString(settings::kSection, settings::kRecordHotKey, settingsText(record_.key()));
    if (file.save())
        return {};
    // The keys are held for this run all the same; only keeping them failed.
    return QStringLiteral("No se pudieron guardar las hot-keys en el archivo de configuración:\n") + path;
}

} // namespace lv
