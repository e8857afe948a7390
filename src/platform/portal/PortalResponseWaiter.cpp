#include "platform/portal/PortalResponseWaiter.h"

#include "platform/portal/PortalBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

namespace lv {

namespace {

// Often enough that a stop feels immediate, seldom enough to cost nothing.
constexpr int kGiveUpLookMs = 50;

} // namespace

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

bool PortalResponseWaiter::wait(int timeoutMs, const std::atomic<bool>& giveUp)
{
    if (!answered_ && !giveUp.load()) {
        QTimer::singleShot(timeoutMs, &loop_, &QEventLoop::quit);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop_, [this, &giveUp] {
            if (giveUp.load())
                loop_.quit();
        });
        look.start(kGiveUpLookMs);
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
