/*
 * Decides at start how the two hot keys become active: grabbed by the program itself or bound to
 * commands in the desktop. StartHotKeys settles unusable and clashing keys first, then consults
 * the answer kept in the settings file, asking only when there is none. With agreement
 * BindHotKeysInDesktop does the binding and collects results without showing anything;
 * StartHotKeys turns them into messages.
 */
#include "app/DesktopHotKeys.h"

#include "app/SettingsHotKey.h"
#include "app/ShowMessage.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "platform/x11/GlobalHotKey.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <array>

namespace lv {

namespace {

bool askToBind(QWidget* parent, const IDesktopKeyBinding& binding, const TSettingsHotKey& capture,
    const TSettingsHotKey& record)
{
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Lentevisor"),
        QStringLiteral("Este escritorio no deja que los programas usen teclas globales.\n\n"
                       "¿Quieres que %1 capture y %2 grabe un GIF de todos modos? Lentevisor asociará esas "
                       "teclas a sus acciones en la configuración de %3.")
            .arg(GlobalHotKey::displayName(capture.key()), GlobalHotKey::displayName(record.key()),
                binding.desktopName()),
        QMessageBox::Yes | QMessageBox::No, parent);
    ask.setDefaultButton(QMessageBox::Yes);
    // Anything other than Yes counts as a refusal, and the caller stores it as such.
    return ask.exec() == QMessageBox::Yes;
}

QString failureText(const KeyBindingError& e, const QString& keyName, const QString& desktop)
{
    switch (e.failure()) {
    case KeyBindingFailure::KeyWithoutName:
        return QStringLiteral("No se pudo registrar la hot-key %1 en %2: el escritorio no tiene nombre para esa tecla.")
            .arg(keyName, desktop);
    case KeyBindingFailure::ProgramPath:
        // The arguments go in with a single arg call, so a percent sign in the error text or
        // desktop name is not taken for another placeholder.
        return QStringLiteral("No se pudo registrar la hot-key %1 en %2: la ruta del programa tiene caracteres que "
                              "un atajo de %2 no admite.\n%3")
            .arg(keyName, desktop, QString::fromStdString(e.what()));
    case KeyBindingFailure::Refused: break;
    }
    return QStringLiteral("No se pudo registrar la hot-key %1 en %2: el escritorio rechazó el atajo.\n%3")
        .arg(keyName, desktop, QString::fromStdString(e.what()));
}

} // namespace

void StartHotKeys(QWidget* parent, IDesktopBackend& desktop, IDesktopKeyBinding* binding, TSettingsHotKey& capture,
    TSettingsHotKey& record)
{
    capture.warnUnusableSetting(parent);
    record.warnUnusableSetting(parent);
    // One key cannot do both: the capture keeps it, the recording goes without.
    const bool clash = record.key() == capture.key();
    // Warned about once, here; both paths below then leave the recording key out without a further
    // message.
    if (clash)
        ShowMessage(parent, MessageIcon::Warning, QStringLiteral("Hot-key no activada"),
            QStringLiteral("No se pudo registrar la hot-key %1 para grabar porque es la misma que la de capturar.")
                .arg(GlobalHotKey::displayName(record.key())));
    const auto grabBoth = [&] {
        capture.grabOrWarn(parent);
        if (!clash)
            record.grabOrWarn(parent);
    };
    // Without a binding there is nothing to offer, so the grab is tried even on a desktop lacking
    // global keys; grabOrWarn then reports the failure.
    if (desktop.can(DesktopCapability::GlobalKeys) || !binding) {
        grabBoth();
        return;
    }
    const QString settingsPath = SettingsFilePath();
    // Three states: empty means never asked, 1 means agreed, and anything else counts as refused.
    const QString answer = TProfileFile(settingsPath).readString(settings::kSection, settings::kBindInDesktop, {});
    bool agreed = answer == u'1';
    if (answer.isEmpty()) {
        agreed = askToBind(parent, *binding, capture, record);
        // Opened only after the question was answered, and saved before any binding is tried, so a
        // binding that fails does not bring the question back at the next start.
        TProfileFile file(settingsPath);
        file.writeString(settings::kSection, settings::kBindInDesktop, agreed ? QStringLiteral("1") : QStringLiteral("0"));
        file.save();
    }
    if (!agreed) {
        grabBoth();
        return;
    }

    // Bound again at every start: the desktop then runs this copy of the
    // program, wherever it now lies, and sway has the keys again after a restart.
    const DesktopBindings bound = BindHotKeysInDesktop(*binding, capture, record);
    for (const QString& failure : bound.failures)
        ShowMessage(parent, MessageIcon::Warning, QStringLiteral("Hot-key no activada"), failure);
    const QStringList& configLines = bound.configLines;
    // answer still holds what was read before the question, so this hint appears only in the run
    // in which the user was asked, not at every start.
    if (answer.isEmpty() && !configLines.isEmpty())
        ShowMessage(parent, MessageIcon::Information, QStringLiteral("Lentevisor"),
            QStringLiteral("Las teclas quedan asociadas mientras %1 siga en marcha; Lentevisor las asocia de nuevo "
                           "cada vez que se inicia. Para que funcionen siempre, añade estas líneas a la "
                           "configuración de %1:\n\n%2")
                .arg(binding->desktopName(), configLines.join(u'\n')));
}

bool HotKeysBoundInDesktop()
{
    // Reads the file anew on each call, so an answer stored during this run counts; a missing one
    // gives false.
    return TProfileFile(SettingsFilePath()).readString(settings::kSection, settings::kBindInDesktop, {}) == u'1';
}

DesktopBindings BindHotKeysInDesktop(IDesktopKeyBinding& binding, const TSettingsHotKey& capture,
    const TSettingsHotKey& record)
{
    const QString program = QCoreApplication::applicationFilePath();
    // The capture key comes first, so its results precede the recording's in both lists.
    const std::array<const TSettingsHotKey*, 2> keys{&capture, &record};
    const bool clash = record.key() == capture.key();
    DesktopBindings result;
    for (const TSettingsHotKey* key : keys) {
        // Compares addresses, not key values, to tell which entry is the recording; the skipped
        // key leaves no trace in the result.
        if (clash && key == &record)
            continue;
        const QString keyName = GlobalHotKey::displayName(key->key());
        const HotKeyAction& action = key->action();
        // Caught inside the loop, so a key the desktop refuses does not keep the other from being
        // bound.
        try {
            const QString line = binding.bind(QLatin1String(action.id), ActionTitle(action), key->key(),
                {program, QLatin1String(action.option)});
            // An empty line means the desktop has nothing to add to its configuration for this
            // key.
            if (!line.isEmpty())
                result.configLines << line;
        } catch (const KeyBindingError& e) {
            result.failures << failureText(e, keyName, binding.desktopName());
        }
    }
    return result;
}

} // namespace lv
