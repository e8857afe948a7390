#include "platform/portal/PortalResponseWaiter.h"

#include "platform/portal/PortalBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

namespace lv {

PortalResponseWaiter::~PortalResponseWaiter()
{
    stop();
}

void PortalResponseWaiter::listen(const QString& handle)
{
    stop();
    handle_ = handle;
    PortalBus().connect(QString::fromLatin1(kPortalService), handle_, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalResponseWaiter::stop()
{
    if (!handle_.isEmpty())
        PortalBus().disconnect(QString::fromLatin1(kPortalService), handle_, QString::fromLatin1(kRequestInterface),
            QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    handle_.clear();
}

bool PortalResponseWaiter::wait(int timeoutMs)
{
    if (!answered_) {
        QTimer::singleShot(timeoutMs, &loop_, &QEventLoop::quit);
        loop_.exec();
    }
    if (!answered_ && !handle_.isEmpty())
        PortalBus().send(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), handle_,
            QString::fromLatin1(kRequestInterface), QStringLiteral("Close")));
    return answered_;
}

void PortalResponseWaiter::onResponse(uint response, const QVariantMap& results)
{
    response_ = response;
    results_ = results;
    answered_ = true;
    loop_.quit();
}

} // namespace lv
