/*
 * Holds one global key through a portal session and calls a callback when the portal signals its
 * activation. Grabbing opens a session, subscribes to Activated and then binds the shortcut; if
 * binding fails, the session is released again. The session handle is the shared state: non-empty
 * means grabbed, and both the release and the filtering of signals depend on it. The marshalling
 * operators and their registration let QtDBus carry the shortcut list in both directions.
 */
#include "platform/portal/PortalShortcut.h"

#include "platform/portal/PortalBus.h"
#include "platform/portal/PortalGlobalKey.h"
#include "platform/portal/PortalResponseWaiter.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QList>

#include <atomic>
#include <utility>

namespace lv {

namespace {


constexpr int kCallTimeoutMs = 10'000;
// Binding may wait for a person: the desktop's question whether (and on
// which key) the shortcut may be had.
constexpr int kQuestionTimeoutMs = 120'000;

// One shortcut as BindShortcuts takes it: (sa{sv}), its id and its options.
struct Shortcut {
    QString id;
    QVariantMap options;
};

} // namespace

} // namespace lv

// Stands at global scope, outside lv, and before the first use of the type in a QVariant or in the
// registration below.
Q_DECLARE_METATYPE(lv::Shortcut)

namespace lv {

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order the writer above puts them, as the D-Bus structure is positional.
const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

// Must have run before a shortcut list is sent, since QtDBus marshals only custom types it knows;
// the static makes later calls do nothing.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
        return true;
    }();
    (void)registered;
}

// A session handle comes as a string in the results (some portals give an
// object path).
QString handleIn(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // A missing entry gives an empty string, which openSession() takes as failure.
    return value.toString();
}

} // namespace

PortalShortcut::PortalShortcut(GlobalKeyName name, QKeyCombination key, std::function<void()> pressed)
    : name_(std::move(name)), key_(key), pressed_(std::move(pressed))
{
    registerTypes();
}

PortalShortcut::~PortalShortcut()
{
    release();
}

// Gives up the grab, because the key is sent to the portal only while binding; the caller has to
// grab() again for the new key to take effect.
void PortalShortcut::setKey(QKeyCombination key)
{
    release();
    key_ = key;
}

bool PortalShortcut::grab()
{
    if (isGrabbed())
        return true;
    if (!openSession())
        return false;
    // Listening before binding: a key pressed right after is not missed.
    PortalBus().connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kGlobalShortcutsInterface), QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (bind())
        return true;
    // Closes the session that openSession() stored; otherwise isGrabbed() would stay true without
    // a bound key.
    release();
    return false;
}

bool PortalShortcut::openSession()
{
    const std::atomic<bool> never{false};
    const PortalAnswer created = CallThroughRequest(kGlobalShortcutsInterface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), NewPortalToken()}}, kCallTimeoutMs, kCallTimeoutMs, never);
    if (created.outcome != PortalAnswer::Outcome::Answered || created.response != kPortalResponseSuccess)
        return false;
    session_ = handleIn(created.results.value(QStringLiteral("session_handle")));
    return !session_.isEmpty();
}

bool PortalShortcut::bind()
{
    QVariantMap options{{QStringLiteral("description"), name_.title}};
    // A key with no trigger text is bound without a preference.
    if (const QString trigger = PortalTrigger(key_); !trigger.isEmpty())
        options.insert(QStringLiteral("preferred_trigger"), trigger);
    const QList<Shortcut> shortcuts{{name_.id, options}};
    const std::atomic<bool> never{false};
    const PortalAnswer bound = CallThroughRequest(kGlobalShortcutsInterface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {},
        kCallTimeoutMs, kQuestionTimeoutMs, never);
    if (bound.outcome != PortalAnswer::Outcome::Answered || bound.response != kPortalResponseSuccess)
        return false;
    // The shortcuts the desktop gave: ours among them, unless the user left it without a key.
    const QVariant given = bound.results.value(QStringLiteral("shortcuts"));
    // A successful response without a list counts as bound; a list that is present must contain
    // our id.
    if (!given.isValid())
        return true;
    QList<Shortcut> list;
    given.value<QDBusArgument>() >> list;
    for (const Shortcut& shortcut : list)
        if (shortcut.id == name_.id)
            return true;
    return false;
}

void PortalShortcut::release()
{
    // Makes repeated calls harmless, such as setKey() followed by the destructor.
    if (session_.isEmpty())
        return;
    PortalBus().disconnect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kGlobalShortcutsInterface), QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    PortalBus().send(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), session_,
        QString::fromLatin1(kSessionInterface), QStringLiteral("Close")));
    // Cleared last, since the Close call above is addressed to this path.
    session_.clear();
}

void PortalShortcut::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong /*timestamp*/,
    const QVariantMap& /*options*/)
{
    // The subscription is to the portal's common object path, not to one session, so session and
    // id are both compared here.
    if (session.path() == session_ && id == name_.id && pressed_)
        pressed_();
}

} // namespace lv
