/*
 * Gives portal calls their bus connection, and predicts from a token where the answer will appear,
 * so a caller can listen before it calls.
 */
#include "platform/portal/PortalBus.h"

#include <QRandomGenerator>

#include <atomic>

namespace lv {

QDBusConnection PortalBus()
{
    return QDBusConnection::sessionBus();
}

QString NewPortalToken()
{
    // Calls come from the window's thread and from a recording's.
    static std::atomic<unsigned> counter = 0;
    return QStringLiteral("lentevisor%1_%2").arg(++counter).arg(QRandomGenerator::global()->generate());
}

QString PortalRequestPath(const QString& token)
{
    QString sender = PortalBus().baseService();
    // The name :1.42 becomes 1_42.
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace lv
