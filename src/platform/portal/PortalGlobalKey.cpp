#include "platform/portal/PortalGlobalKey.h"

#include "desktop/DesktopKeyBinding.h"
#include "platform/portal/PortalBus.h"
#include "platform/portal/PortalResponseWaiter.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <utility>

namespace lv {

namespace {

constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

constexpr int kProbeTimeoutMs = 5'000;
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

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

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
    return value.toString();
}

} // namespace

class PortalGlobalKey final : public QObject, public IGlobalKey {
    Q_OBJECT
public:
    PortalGlobalKey(GlobalKeyName name, QKeyCombination key, std::function<void()> pressed);
    ~PortalGlobalKey() override;
    PortalGlobalKey(const PortalGlobalKey&) = delete;
    PortalGlobalKey& operator=(const PortalGlobalKey&) = delete;

    void setKey(QKeyCombination key) override;
    QKeyCombination key() const override { return key_; }
    bool grab() override;
    void release() override;
    bool isGrabbed() const override { return !session_.isEmpty(); }
    GlobalKeyRefusal refusal() const override { return GlobalKeyRefusal::NotConfirmed; }

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
        const QVariantMap& options);

private:
    bool openSession();
    bool bind();

    const GlobalKeyName name_;
    QKeyCombination key_;
    std::function<void()> pressed_;
    QString session_; // the portal's session while the key is held
};

bool PortalOffersGlobalShortcuts(bool startPortal)
{
    const QDBusConnection bus = PortalBus();
    if (!bus.isConnected())
        return false;
    if (!startPortal && !bus.interface()->isServiceRegistered(QString::fromLatin1(kPortalService)).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
        QString::fromLatin1(kPortalPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kShortcutsInterface) << QStringLiteral("version");
    get.setAutoStartService(startPortal);
    return bus.call(get, QDBus::Block, kProbeTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

QString PortalTrigger(QKeyCombination key)
{
    return KeyInDesktopSyntax(key, {"CTRL+", "SHIFT+", "ALT+", "LOGO+"});
}

PortalGlobalKey::PortalGlobalKey(GlobalKeyName name, QKeyCombination key, std::function<void()> pressed)
    : name_(std::move(name)), key_(key), pressed_(std::move(pressed))
{
    registerTypes();
}

PortalGlobalKey::~PortalGlobalKey()
{
    release();
}

void PortalGlobalKey::setKey(QKeyCombination key)
{
    release();
    key_ = key;
}

bool PortalGlobalKey::grab()
{
    if (isGrabbed())
        return true;
    if (!openSession())
        return false;
    // Listening before binding: a key pressed right after is not missed.
    PortalBus().connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kShortcutsInterface), QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (bind())
        return true;
    release();
    return false;
}

bool PortalGlobalKey::openSession()
{
    const std::atomic<bool> never{false};
    const PortalAnswer created = CallThroughRequest(kShortcutsInterface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), NewPortalToken()}}, kCallTimeoutMs, kCallTimeoutMs, never);
    if (created.outcome != PortalAnswer::Outcome::Answered || created.response != kPortalResponseSuccess)
        return false;
    session_ = handleIn(created.results.value(QStringLiteral("session_handle")));
    return !session_.isEmpty();
}

bool PortalGlobalKey::bind()
{
    QVariantMap options{{QStringLiteral("description"), name_.title}};
    if (const QString trigger = PortalTrigger(key_); !trigger.isEmpty())
        options.insert(QStringLiteral("preferred_trigger"), trigger);
    const QList<Shortcut> shortcuts{{name_.id, options}};
    const std::atomic<bool> never{false};
    const PortalAnswer bound = CallThroughRequest(kShortcutsInterface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {},
        kCallTimeoutMs, kQuestionTimeoutMs, never);
    if (bound.outcome != PortalAnswer::Outcome::Answered || bound.response != kPortalResponseSuccess)
        return false;
    // The shortcuts the desktop gave: ours among them, unless the user left it without a key.
    const QVariant given = bound.results.value(QStringLiteral("shortcuts"));
    if (!given.isValid())
        return true;
    QList<Shortcut> list;
    given.value<QDBusArgument>() >> list;
    for (const Shortcut& shortcut : list)
        if (shortcut.id == name_.id)
            return true;
    return false;
}

void PortalGlobalKey::release()
{
    if (session_.isEmpty())
        return;
    PortalBus().disconnect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
        QString::fromLatin1(kShortcutsInterface), QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    PortalBus().send(QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), session_,
        QString::fromLatin1(kSessionInterface), QStringLiteral("Close")));
    session_.clear();
}

void PortalGlobalKey::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong /*timestamp*/,
    const QVariantMap& /*options*/)
{
    if (session.path() == session_ && id == name_.id && pressed_)
        pressed_();
}

std::unique_ptr<IGlobalKey> MakePortalGlobalKey(const GlobalKeyName& name, QKeyCombination key,
    std::function<void()> pressed)
{
    return std::make_unique<PortalGlobalKey>(name, key, std::move(pressed));
}

} // namespace lv

#include "PortalGlobalKey.moc"
