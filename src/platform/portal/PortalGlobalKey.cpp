/*
 * Asks the session's portal whether it takes global shortcuts, spells keys the way it names them,
 * and builds the key object. The question is a blocking read of one property, so asking it opens
 * no session and binds no key.
 */
#include "platform/portal/PortalGlobalKey.h"

#include "desktop/DesktopKeyBinding.h"
#include "platform/portal/PortalBus.h"
#include "platform/portal/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <utility>

namespace lv {

namespace {

constexpr int kProbeTimeoutMs = 5'000;

} // namespace

bool PortalOffersGlobalShortcuts(bool startPortal)
{
    const QDBusConnection bus = PortalBus();
    if (!bus.isConnected())
        return false;
    // Asked only once the bus is connected: without a connection interface() is null.
    if (!startPortal && !bus.interface()->isServiceRegistered(QString::fromLatin1(kPortalService)).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
        QString::fromLatin1(kPortalPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kGlobalShortcutsInterface) << QStringLiteral("version");
    // Also clears the message's own autostart flag; otherwise the call could start a portal that
    // quit after the check above.
    get.setAutoStartService(startPortal);
    // An error reply and a timeout both count as no; the version number itself is not looked at.
    return bus.call(get, QDBus::Block, kProbeTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

QString PortalTrigger(QKeyCombination key)
{
    return KeyInDesktopSyntax(key, {"CTRL+", "SHIFT+", "ALT+", "LOGO+"});
}

std::unique_ptr<IGlobalKey> MakePortalGlobalKey(const GlobalKeyName& name, QKeyCombination key,
    std::function<void()> pressed)
{
    return std::make_unique<PortalShortcut>(name, key, std::move(pressed));
}

} // namespace lv

