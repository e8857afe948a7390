#include "platform/portal/PortalScreenshot.h"

#include "desktop/DesktopFailure.h"
#include "platform/portal/PortalBus.h"
#include "platform/portal/PortalResponseWaiter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <string>
#include <utility>

namespace lv {

namespace {

// Once the user has allowed screenshots, the portal answers in well under a
// second. The first call of a program asks the user ("Allow Applications to
// Take Screenshots?"), and reading and answering that takes a person some
// seconds, rarely a minute. A portal silent for longer is stuck: a question
// nobody answers, or xdg-desktop-portal 1.16, which gives up on its own
// question after 25 s and then never answers the call at all. A capture then
// ends with the reason rather than waiting for ever.
constexpr int kAnswerTimeoutMs = 60'000;
// Whether the portal is there is asked before the program starts working; a
// portal started on demand is up within a few seconds.
constexpr int kProbeTimeoutMs = 10'000;


std::exception_ptr failure(DesktopFailure kind, const std::string& detail)
{
    return std::make_exception_ptr(DesktopError(kind, detail));
}

// A D-Bus error of the call itself: no portal at all, or one without
// Screenshot, is a desktop that does not offer it; anything else a refusal.
std::exception_ptr callFailure(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
        return failure(DesktopFailure::NotOffered,
            "there is no desktop portal (xdg-desktop-portal) on the session bus: " + error.message().toStdString());
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
        return failure(DesktopFailure::NotOffered,
            "the desktop portal offers no screenshots: " + error.message().toStdString());
    default:
        return failure(DesktopFailure::Refused,
            "the desktop portal refused the screenshot: " + error.name().toStdString() + ": "
                + error.message().toStdString());
    }
}

} // namespace

bool PortalOffersScreenshot()
{
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
        QString::fromLatin1(kPortalPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kScreenshotInterface) << QStringLiteral("version");
    const QDBusMessage reply = PortalBus().call(get, QDBus::Block, kProbeTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

PortalScreenshot::PortalScreenshot(std::function<void(ScreenshotAnswer)> answered, QObject* parent)
    : QObject(parent), answered_(std::move(answered))
{
    if (!PortalBus().isConnected()) {
        // Answered from the event loop all the same, as the caller expects.
        QTimer::singleShot(0, this, [this] {
            answer({{}, failure(DesktopFailure::NotOffered,
                            "there is no D-Bus session bus, and so no desktop portal to take a screenshot")});
        });
        return;
    }
    const QString token = NewPortalToken();
    // Listening starts before the call: the portal may answer before its
    // reply to the call reaches us.
    listen(PortalRequestPath(token));

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
        QString::fromLatin1(kPortalPath), QString::fromLatin1(kScreenshotInterface), QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};
    call << QString() << options; // no parent window to name
    auto* watcher = new QDBusPendingCallWatcher(PortalBus().asyncCall(call, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalScreenshot::onCalled);

    timeout_.setSingleShot(true);
    timeout_.setInterval(kAnswerTimeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        closeRequest();
        answer({{}, failure(DesktopFailure::Refused,
                        "the desktop portal gave no screenshot within " + std::to_string(kAnswerTimeoutMs / 1000)
                            + " seconds (was its question left unanswered?)")});
    });
    timeout_.start();
}

PortalScreenshot::~PortalScreenshot()
{
    if (!done_)
        closeRequest();
    stopListening();
}

void PortalScreenshot::listen(const QString& handle)
{
    handle_ = handle;
    PortalBus().connect(QString::fromLatin1(kPortalService), handle_, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalScreenshot::stopListening()
{
    if (handle_.isEmpty())
        return;
    PortalBus().disconnect(QString::fromLatin1(kPortalService), handle_, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    handle_.clear();
}

void PortalScreenshot::closeRequest()
{
    if (handle_.isEmpty())
        return;
    // Takes the portal's question off the screen; no answer is awaited.
    const QDBusMessage close = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), handle_,
        QString::fromLatin1(kRequestInterface), QStringLiteral("Close"));
    PortalBus().send(close);
}

void PortalScreenshot::onCalled(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        answer({{}, callFailure(reply.error())});
        return;
    }
    // Portals older than the handle_token convention make a path of their
    // own: listen there instead.
    const QString handle = reply.value().path();
    if (handle != handle_ && !done_) {
        stopListening();
        listen(handle);
    }
}

void PortalScreenshot::onResponse(uint response, const QVariantMap& results)
{
    if (response == kPortalResponseSuccess) {
        const QString uri = results.value(QStringLiteral("uri")).toString();
        if (uri.isEmpty())
            answer({{}, failure(DesktopFailure::Refused, "the desktop portal's screenshot names no file")});
        else
            answer({uri, nullptr});
        return;
    }
    answer({{}, failure(DesktopFailure::Refused,
                    response == kPortalResponseCancelled
                        ? "the screenshot was cancelled at the desktop portal's question"
                        : "the desktop portal refused the screenshot (it was not allowed, or it failed; response "
                            + std::to_string(response) + ")")});
}

void PortalScreenshot::answer(ScreenshotAnswer result)
{
    if (done_)
        return;
    done_ = true;
    timeout_.stop();
    stopListening();
    // The caller may delete this object from within: nothing is touched after.
    const auto answered = std::move(answered_);
    answered(std::move(result));
}

} // namespace lv
