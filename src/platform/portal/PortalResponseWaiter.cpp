/*
 * Turns the portal's answer in two parts, a method reply naming a Request and a later Response
 * signal, into one blocking call. CallThroughRequest listens at the path its token predicts, makes
 * the call, and then wait() runs a local event loop until onResponse has stored the answer, the
 * time is up or the caller gives up. A waiter serves one call: answered_ is not set back once it
 * is true.
 */
#include "platform/portal/PortalResponseWaiter.h"

#include "platform/portal/PortalBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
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
    // handle_ remembers a single path, so the former subscription has to go before it is
    // overwritten.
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
    // A Response already stored must skip the loop: a quit() made before exec() has no effect, and
    // the loop would run on to the timeout.
    if (!answered_ && !giveUp.load()) {
        QTimer::singleShot(timeoutMs, &loop_, &QEventLoop::quit);
        QTimer look;
        // An atomic cannot wake an event loop, so a timer looks at it.
        QObject::connect(&look, &QTimer::timeout, &loop_, [this, &giveUp] {
            if (giveUp.load())
                loop_.quit();
        });
        look.start(kGiveUpLookMs);
        loop_.exec();
    }
    // Tested again because the loop ends the same way for an answer, a timeout and a stop. Close
    // is sent without waiting for its reply.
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

PortalAnswer CallThroughRequest(const char* interface, const QString& method, QVariantList arguments,
    QVariantMap options, int callTimeoutMs, int timeoutMs, const std::atomic<bool>& giveUp)
{
    const QString token = NewPortalToken();
    options.insert(QStringLiteral("handle_token"), token);
    PortalResponseWaiter waiter;
    waiter.listen(PortalRequestPath(token)); // before the call: the answer may come first
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
        QString::fromLatin1(kPortalPath), QString::fromLatin1(interface), method);
    arguments.append(options);
    call.setArguments(arguments);
    PortalAnswer answer;
    // giveUp is not looked at during this blocking call, only in wait(), so a stop may take up to
    // callTimeoutMs to be noticed.
    answer.reply = PortalBus().call(call, QDBus::Block, callTimeoutMs);
    if (answer.reply.type() != QDBusMessage::ReplyMessage) {
        answer.outcome = PortalAnswer::Outcome::Failed;
        return answer;
    }
    // Portals older than handle_token make a path of their own.
    const QString handle = answer.reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != PortalRequestPath(token) && !waiter.answered())
        waiter.listen(handle);
    if (!waiter.wait(timeoutMs, giveUp)) {
        // Where the time ran out but giveUp is true by now, the outcome is GivenUp.
        answer.outcome = giveUp.load() ? PortalAnswer::Outcome::GivenUp : PortalAnswer::Outcome::TimedOut;
        return answer;
    }
    answer.outcome = PortalAnswer::Outcome::Answered;
    answer.response = waiter.response();
    answer.results = waiter.results();
    return answer;
}

} // namespace lv
