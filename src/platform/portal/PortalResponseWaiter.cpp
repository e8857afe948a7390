#include "platform/portal/PortalResponseWaiter.h"

#include "platform/portal/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

namespace lv {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

PortalResponseWaiter::~PortalResponseWaiter()
{
    stop();
}

void PortalResponseWaiter::listen(const QString& handle)
{
    stop();
    handle_ = handle;
    bus().connect(QString::fromLatin1(kPortalService), handle_, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalResponseWaiter::stop()
{
    if (!handle_.isEmpty())
        bus().disconnect(QString::fromLatin1(kPortalService), handle_, QString::fromLatin1(kRequestInterface),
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
        bus().send(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), handle_,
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
