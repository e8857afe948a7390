// Global keys through the GlobalShortcuts portal, against a stand-in portal
// on a bus of the test's own: the shortcut bound with our id, title and key,
// the key's presses heard (and only ours, only while held), the session
// closed when the key is given back, and a desktop that does not confirm the
// key is told as that.
#include "platform/portal/PortalGlobalKey.h"

#include "support/TempDir.h"
#include "support/qt/Wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace lv {
namespace {

// The bus, the portal process and the log are shared by the whole suite. A test steers the portal
// over D-Bus and reads what it did from the log, which is not emptied between tests, so checks
// name their own session.
class PortalGlobalKeyTest : public ::testing::Test {
protected:
    // One bus for the whole suite: Qt reads the session bus's address once.
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and the argv pointer, so both have to outlive
        // this function.
        static int argc = 1;
        static char name[] = "portal_global_key_test";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
        dir_ = new test::ScratchDir;
        bus_ = new QProcess;
        portal_ = new QProcess;
        // A bus of our own: the session's portal, if any, is never asked.
        bus_->start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // canReadLine() holds out for a whole line, so a half-written address is not read.
        // Returning here leaves ready_ false, and SetUp then fails each test with a message.
        if (!bus_->waitForStarted() || !test::WaitUntil([] { return bus_->canReadLine(); }))
            return;
        // The address ends in a newline that must not get into the variable. It has to be set
        // before the portal starts, which inherits it, and before the first sessionBus() call in
        // this process.
        const QByteArray address = bus_->readLine().trimmed();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
        log_ = dir_->path("portal.log");
        portal_->start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(LV_SOURCE_DIR "/tests/platform/portal/fixtures/shortcuts-portal.py"),
                QString::fromStdString(log_)});
        portal_->waitForStarted();
        // A started process is not yet a portal: it can be called only once its name is on the
        // bus.
        ready_ = test::WaitUntil([] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))
                .value();
        });
    }

    static void TearDownTestSuite()
    {
        // The portal goes before the bus it is connected to, and the log's directory is deleted
        // only after its writer has ended.
        for (QProcess* process : {portal_, bus_}) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
        delete dir_;
    }

    void SetUp() override
    {
        ASSERT_TRUE(ready_) << "no private bus with the stand-in portal (dbus-daemon, python3-gi): "
                            << portal_->readAllStandardError().toStdString();
        // The bind mode is kept by the portal's process and outlasts a test, so a "refuse" or
        // "drop" set by an earlier one is undone here.
        steer(QStringLiteral("SetBind"), {QStringLiteral("accept")});
    }

    // The call blocks until the portal replies, and an error reply is a failure. ASSERT_EQ leaves
    // only this function: the calling test goes on.
    static void steer(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.lentevisor.TestPortal"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // Reads the file anew each time, so a polling check sees lines added since. A log that cannot
    // be opened counts as empty.
    static QString logText()
    {
        QFile file(QString::fromStdString(log_));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The session the portal made last.
    static QString lastSession()
    {
        // MultilineOption lets ^ and $ match at each line. A log with "create /a", then "create
        // /b", gives /b; one without such a line gives an empty string.
        auto matches = QRegularExpression(QStringLiteral("^create (\\S+)$"), QRegularExpression::MultilineOption)
                           .globalMatch(logText());
        QString session;
        while (matches.hasNext())
            session = matches.next().captured(1);
        return session;
    }

    static inline QCoreApplication* app_ = nullptr;
    static inline test::ScratchDir* dir_ = nullptr;
    static inline QProcess* bus_ = nullptr;
    static inline QProcess* portal_ = nullptr;
    static inline std::string log_;
    static inline bool ready_ = false;
};

TEST_F(PortalGlobalKeyTest, AKeyIsBoundAsOursAndHeardOnlyWhileHeld)
{
    EXPECT_TRUE(PortalOffersGlobalShortcuts(false)) << "a portal that runs is asked";
    int presses = 0;
    const std::unique_ptr<IGlobalKey> key = MakePortalGlobalKey(
        {QStringLiteral("lentevisor-capture"), QStringLiteral("Lentevisor: capturar")},
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12), [&] { ++presses; });
    ASSERT_TRUE(key->grab());
    EXPECT_TRUE(key->isGrabbed());
    // The log is read without waiting: the bind has to be on record by the time grab() returns.
    const QString session = lastSession();
    EXPECT_TRUE(logText().contains(
        QStringLiteral("bind %1 lentevisor-capture CTRL+SHIFT+F12 Lentevisor: capturar\n").arg(session)))
        << logText().toStdString();

    // Another program's shortcut and another session's are not ours.
    steer(QStringLiteral("Press"), {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("other")});
    steer(QStringLiteral("Press"),
        {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/session/x/y"))),
            QStringLiteral("lentevisor-capture")});
    // The real press comes last. D-Bus keeps one sender's messages in order, so waiting for it
    // also covers the two before, and a count above 1 would show that one of them was taken for
    // ours.
    steer(QStringLiteral("Press"), {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("lentevisor-capture")});
    ASSERT_TRUE(test::WaitUntil([&] { return presses > 0; })) << "the key's press was not heard";
    test::Settle();
    EXPECT_EQ(presses, 1);

    key->release();
    EXPECT_FALSE(key->isGrabbed());
    EXPECT_TRUE(test::WaitUntil([&] { return logText().contains(QStringLiteral("close ") + session); }))
        << "the session was not closed";
    // A press that must not be heard gives nothing to wait for, so Settle() leaves it time to
    // arrive before the count is read.
    steer(QStringLiteral("Press"), {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("lentevisor-capture")});
    test::Settle();
    EXPECT_EQ(presses, 1) << "heard after it was given back";
}

TEST_F(PortalGlobalKeyTest, AKeyTheDesktopDoesNotConfirmIsNotHeld)
{
    struct Case {
        const char* what;
        const char* bind;
    };
    const Case cases[] = {
        {"the desktop's question refused", "refuse"},
        {"left without a key by the user", "drop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steer(QStringLiteral("SetBind"), {QString::fromLatin1(c.bind)});
        // A new key per case gets a session of its own, the one lastSession() finds below; the
        // failed grab() has to close it again.
        const std::unique_ptr<IGlobalKey> key = MakePortalGlobalKey(
            {QStringLiteral("lentevisor-record"), QStringLiteral("Lentevisor: grabar GIF")},
            QKeyCombination(Qt::ControlModifier, Qt::Key_F11), [] {});
        EXPECT_FALSE(key->grab());
        EXPECT_FALSE(key->isGrabbed());
        EXPECT_EQ(key->refusal(), GlobalKeyRefusal::NotConfirmed);
        const QString session = lastSession();
        EXPECT_TRUE(test::WaitUntil([&] { return logText().contains(QStringLiteral("close ") + session); }))
            << "the session was left open";
    }
}

TEST(PortalTrigger, NamesTheKeyAsThePortalDoes)
{
    struct Case {
        QKeyCombination key;
        const char* trigger;
    };
    // The order in which modifiers are combined is lost in the flags, so the trigger's order is
    // fixed: Meta with Alt gives ALT+LOGO. Key_unknown gives an empty trigger even with Control,
    // not a bare CTRL.
    const Case cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_F12), "CTRL+F12"},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12), "CTRL+SHIFT+F12"},
        {QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_A), "ALT+LOGO+a"},
        {QKeyCombination(Qt::Key_Print), "Print"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_unknown), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortalTrigger(c.key).toStdString(), c.trigger);
}

} // namespace
} // namespace lv
