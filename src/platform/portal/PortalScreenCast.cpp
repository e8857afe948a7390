/*
 * Opens a screen cast of one monitor and ends up holding a PipeWire socket and the number of the
 * stream's node. The constructor goes through CreateSession, SelectSources, Start and
 * OpenPipeWireRemote in that order, the later ones naming the session the first returned. The
 * first three answer through a Request, the last in its own reply. A token kept from an earlier
 * run goes into SelectSources, and the one Start returns is kept for the next. A failed step
 * raises DesktopError, and the session_ member still closes what was opened.
 */
#include "platform/portal/PortalScreenCast.h"

#include "desktop/DesktopFailure.h"
#include "platform/portal/PortalBus.h"
#include "platform/portal/PortalResponseWaiter.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {

constexpr const char* kScreenCastInterface = "org.freedesktop.portal.ScreenCast";

// The portal answers a session's set-up at once; only Start may wait for a
// person, who picks a monitor in the desktop's chooser the first time.
constexpr int kSetUpTimeoutMs = 10'000;
constexpr int kChooserTimeoutMs = 120'000;

// The portal's values (org.freedesktop.portal.ScreenCast).
constexpr uint kSourceMonitor = 1;
constexpr uint kCursorHidden = 1;
// The modes are bits: AvailableCursorModes is a mask of them, while cursor_mode takes a single
// one.
constexpr uint kCursorEmbedded = 2;
constexpr uint kPersistUntilRevoked = 2;

[[noreturn]] void fail(DesktopFailure kind, const std::string& detail)
{
    throw DesktopError(kind, detail);
}

QDBusMessage screenCastCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kScreenCastInterface), method);
}

// A reply that is an error: no portal, or one that does not cast, is a
// desktop that does not offer it; anything else a refusal.
[[noreturn]] void callFailed(const QDBusMessage& reply, const char* what)
{
    const std::string detail = reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
        fail(DesktopFailure::NotOffered, "the desktop portal offers no screen cast to record from (" + detail + ")");
    fail(DesktopFailure::Refused, std::string("the desktop portal refused to ") + what + ": " + detail);
}

QVariant portalProperty(const char* name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
        QString::fromLatin1(kPortalPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kScreenCastInterface) << QString::fromLatin1(name);
    const QDBusMessage reply = PortalBus().call(get, QDBus::Block, kSetUpTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        callFailed(reply, "say what it casts");
    // Properties.Get wraps its value in a D-Bus variant, hence the second unwrapping. A reply
    // without arguments gives an invalid QVariant, which toUInt() turns into 0.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// Where the choice of monitor the portal lets us keep is remembered between
// runs: a token that only this user may read (with it, a cast starts
// without asking).
QString restoreTokenPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable and a relative path both fail this test and fall back to the home folder.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/lentevisor/screencast-token");
}

QString readRestoreToken()
{
    const QByteArray path = restoreTokenPath().toLocal8Bit();
    const UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    char bytes[256];
    const ssize_t read = fd.get() < 0 ? -1 : ::read(fd.get(), bytes, sizeof bytes);
    // A missing, unreadable or empty file gives an empty string, and then no restore_token is
    // sent. trimmed() takes off the newline that keepRestoreToken writes.
    return read > 0 ? QString::fromUtf8(bytes, static_cast<qsizetype>(read)).trimmed() : QString();
}

// Best effort: without it the user is asked again next time.
void keepRestoreToken(const QString& token)
{
    const QString path = restoreTokenPath();
    // No token from the portal leaves the stored one in place, and an unchanged one is not written
    // again.
    if (token.isEmpty() || token == readRestoreToken())
        return;
    QDir().mkpath(QFileInfo(path).path());
    // Written beside the real file and renamed over it, so that a reader finds either the old
    // token or the new one, never half of one. A leftover from an interrupted run is removed
    // first, since O_EXCL would fail on it; creating the file afresh also makes the 0600 mode
    // count.
    const QByteArray temporary = (path + QStringLiteral(".new")).toLocal8Bit();
    ::unlink(temporary.constData());
    const UniqueFd fd(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    const QByteArray bytes = token.toUtf8() + '\n';
    // A short write counts as a failure: the temporary file goes and the old token stays.
    if (fd.get() >= 0 && ::write(fd.get(), bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size())
        ::rename(temporary.constData(), path.toLocal8Bit().constData());
    else
        ::unlink(temporary.constData());
}

// Calls `method` whose last argument is its options and waits for its
// Response: the results, or the failure raised.
QVariantMap request(const QString& method, QVariantList arguments, QVariantMap options, int timeoutMs, const char* what,
    const std::atomic<bool>& stop)
{
    // Two limits apply: kSetUpTimeoutMs for the method call itself, timeoutMs for the Response
    // after it.
    const PortalAnswer answer = CallThroughRequest(kScreenCastInterface, method, std::move(arguments),
        std::move(options), kSetUpTimeoutMs, timeoutMs, stop);
    switch (answer.outcome) {
    // callFailed() and fail() do not return, so these cases do not run into one another.
    case PortalAnswer::Outcome::Failed: callFailed(answer.reply, what);
    case PortalAnswer::Outcome::GivenUp:
        fail(DesktopFailure::Refused, "the recording was stopped before the desktop's question was answered");
    case PortalAnswer::Outcome::TimedOut:
        fail(DesktopFailure::Refused, std::string("the desktop portal did not ") + what + " within "
                + std::to_string(timeoutMs / 1000) + " seconds (was its question left unanswered?)");
    case PortalAnswer::Outcome::Answered: break;
    }
    if (answer.response == kPortalResponseCancelled)
        fail(DesktopFailure::Refused, "the screen cast was cancelled at the desktop's question");
    if (answer.response != kPortalResponseSuccess)
        fail(DesktopFailure::Refused, std::string("the desktop portal refused to ") + what + " (response "
                + std::to_string(answer.response) + ")");
    return answer.results;
}

} // namespace

// Blocks until the cast is set up, for minutes if the user is slow to choose. A stop ends the
// waits for a Response, and then raises Refused like other refusals.
PortalScreenCast::PortalScreenCast(bool pointer, const std::atomic<bool>& stop)
{
    if (!PortalBus().isConnected())
        fail(DesktopFailure::NotOffered, "there is no D-Bus session bus, and so no desktop portal to record from");
    const uint cursorModes = portalProperty("AvailableCursorModes").toUInt();
    // A pointer that was asked for but cannot be drawn in is left out rather than refused: a mask
    // of 3 has bit 2 and gives embedded, a mask of 1 gives hidden.
    const uint cursor = pointer && (cursorModes & kCursorEmbedded) ? kCursorEmbedded : kCursorHidden;

    const QVariantMap created = request(QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), NewPortalToken()}}, kSetUpTimeoutMs, "open a screen cast", stop);
    // Stored in the member before anything else can fail, so that a throw from a later step closes
    // the session.
    session_.handle = created.value(QStringLiteral("session_handle")).toString();
    if (session_.handle.isEmpty())
        fail(DesktopFailure::Refused, "the desktop portal opened a screen cast without naming it");
    const QDBusObjectPath session(session_.handle);

    // The C++ types decide the D-Bus types: the constants are uint so that they go out as
    // unsigned, where a plain int would go out as signed.
    QVariantMap sources{{QStringLiteral("types"), kSourceMonitor}, {QStringLiteral("multiple"), false},
        {QStringLiteral("cursor_mode"), cursor}, {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
    if (const QString token = readRestoreToken(); !token.isEmpty())
        sources.insert(QStringLiteral("restore_token"), token);
    // The results hold nothing used here; the call is made for its effect on the session and for
    // the failure it may raise.
    request(QStringLiteral("SelectSources"), {QVariant::fromValue(session)}, sources, kSetUpTimeoutMs,
        "choose a monitor", stop);

    // The one step given the long limit, as the desktop's chooser may be open meanwhile.
    const QVariantMap started = request(QStringLiteral("Start"), {QVariant::fromValue(session), QString()}, {},
        kChooserTimeoutMs, "start the screen cast", stop);
    // Kept before the streams are looked at, so the user's choice is remembered even when a later
    // step fails.
    keepRestoreToken(started.value(QStringLiteral("restore_token")).toString());
    // a(ua{sv}): the streams, each a PipeWire node and its properties.
    const QDBusArgument streams = started.value(QStringLiteral("streams")).value<QDBusArgument>();
    bool found = false;
    streams.beginArray();
    // Only the first stream is taken, in keeping with "multiple" being false above.
    while (!streams.atEnd() && !found) {
        uint node = 0;
        QVariantMap properties;
        streams.beginStructure();
        streams >> node >> properties;
        streams.endStructure();
        stream_.node = node;
        found = true;
        const QDBusArgument position = properties.value(QStringLiteral("position")).value<QDBusArgument>();
        const QDBusArgument size = properties.value(QStringLiteral("size")).value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        // Both properties may be absent, and the zeros then stay. Position (1920, 0) with size
        // (2560, 1440) gives the monitor 2560x1440+1920+0; without a size the rectangle is 0x0,
        // hence not valid, and PortalFrameSource then goes by the frame's own size from the
        // origin.
        if (position.currentType() == QDBusArgument::StructureType) {
            position.beginStructure();
            position >> x >> y;
            position.endStructure();
        }
        if (size.currentType() == QDBusArgument::StructureType) {
            size.beginStructure();
            size >> width >> height;
            size.endStructure();
        }
        stream_.monitor = QRect(x, y, width, height);
    }
    streams.endArray();
    if (!found)
        fail(DesktopFailure::Refused, "the desktop portal started a screen cast without a stream");

    QDBusMessage open = screenCastCall(QStringLiteral("OpenPipeWireRemote"));
    // Answers directly with the descriptor, not through a Request, so it is an ordinary blocking
    // call that does not look at `stop`.
    open << QVariant::fromValue(session) << QVariantMap();
    const QDBusMessage opened = PortalBus().call(open, QDBus::Block, kSetUpTimeoutMs);
    if (opened.type() != QDBusMessage::ReplyMessage)
        callFailed(opened, "hand over the screen cast");
    const QDBusUnixFileDescriptor fd = opened.arguments().value(0).value<QDBusUnixFileDescriptor>();
    if (!fd.isValid())
        fail(DesktopFailure::Refused, "the desktop portal handed over no PipeWire socket");
    // The QDBusUnixFileDescriptor closes its own descriptor when it goes, so remote_ needs a
    // duplicate. The duplicate is numbered 3 or higher, clear of the standard streams, and is not
    // passed on to programs this one starts.
    remote_.emplace(fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3));
    if (remote_->get() < 0)
        fail(DesktopFailure::Refused, "the desktop portal's PipeWire socket could not be kept");
}

// An empty handle means that CreateSession never named a session, so there is nothing to close.
// Close is sent without waiting for a reply, which keeps destruction from blocking on the portal.
PortalScreenCast::Session::~Session()
{
    if (handle.isEmpty())
        return;
    PortalBus().send(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), handle,
        QString::fromLatin1(kSessionInterface), QStringLiteral("Close")));
}

} // namespace lv
