/*
 * Tries the global hot key against a live X server: taking and giving back the key, reacting to
 * presses, and reading the key from text. Other X clients probe what is held, since the server
 * refuses a second client a grab on the same key and modifiers. Presses sent with xdotool cover
 * the whole path from the server to the activated signal, while one test passes a hand-built event
 * straight to the native event filter. The signal arrives through the event loop, so the tests
 * wait for one that must come and let some time pass before they assert that none did.
 */
#include "platform/x11/GlobalHotKey.h"

#include "platform/x11/ForegroundWindow.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"
#include "support/qt/Xlogo.h"
#include "support/x11/OtherClient.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <X11/keysym.h>

#include <memory>
#include <optional>

namespace {

using lv::GlobalHotKey;
using lv::test::OtherClient; // for grabs that compete with ours

constexpr std::uint16_t kCtrl = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kLock = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kNum = XCB_MOD_MASK_2; // Num Lock on Xvfb's keyboard
// X compares a grab with the exact modifier state, and Caps Lock and Num Lock count as modifiers.
// One Ctrl+F12 therefore needs four grabs: with neither lock, with either one, and with both.
constexpr std::uint16_t kVariants[] = {kCtrl, kCtrl | kLock, kCtrl | kNum, kCtrl | kLock | kNum};

TEST(GlobalHotKey, HeldKeyIsRefusedToOtherClientsUntilReleased)
{
    // Declared outside the inner block so that this client is still there to probe the key after
    // hotKey is destroyed.
    OtherClient other;
    {
        GlobalHotKey hotKey;
        ASSERT_TRUE(hotKey.grab());
        EXPECT_TRUE(hotKey.isGrabbed());
        EXPECT_TRUE(hotKey.grab()) << "a second grab of a held key succeeds";
        for (std::uint16_t mods : kVariants)
            EXPECT_FALSE(other.grabF12(mods)) << "modifiers " << mods;

        hotKey.release();
        EXPECT_FALSE(hotKey.isGrabbed());
        // The other client must hand the key back at once, or the second hotKey.grab() below would
        // meet a competing grab and fail.
        EXPECT_TRUE(other.grabF12(kCtrl));
        other.ungrabF12(kCtrl);

        ASSERT_TRUE(hotKey.grab()) << "grabbed again after release";
    } // the destructor gives the key back
    for (std::uint16_t mods : kVariants)
        EXPECT_TRUE(other.grabF12(mods)) << "modifiers " << mods;
}

// Another client holds one Caps/Num Lock variant: we refuse and keep none.
class GlobalHotKeyTaken : public testing::TestWithParam<std::uint16_t> {};

TEST_P(GlobalHotKeyTaken, GrabFailsAndHoldsNothing)
{
    OtherClient holder;
    ASSERT_TRUE(holder.grabF12(GetParam()));
    GlobalHotKey hotKey;
    EXPECT_FALSE(hotKey.grab());
    EXPECT_FALSE(hotKey.isGrabbed());

    OtherClient third;
    for (std::uint16_t mods : kVariants) {
        // The holder's variant would be refused to a third client whatever hotKey did, so it
        // proves nothing and is skipped. The other three must be free: with Ctrl+Caps Lock held, a
        // plain Ctrl grab made before the refusal has to have been undone.
        if (mods != GetParam()) {
            EXPECT_TRUE(third.grabF12(mods)) << "modifiers " << mods << " left grabbed";
            third.ungrabF12(mods);
        }
    }
}

// One run for each variant, so the refusal is tested whichever of the four grabs it hits.
INSTANTIATE_TEST_SUITE_P(EachVariant, GlobalHotKeyTaken, testing::ValuesIn(kVariants));

TEST(GlobalHotKey, CtrlF12FiresWhileAnotherProgramHasTheFocus)
{
    lv::test::Xlogo logo(QStringLiteral("Otra ventana"), {QStringLiteral("-geometry"), QStringLiteral("121x91+300+200")});
    ASSERT_NE(logo.window(), 0u);
    // With --sync xdotool returns only once the window is active; the wait below then makes sure
    // that ForegroundWindow sees it too.
    lv::test::Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(logo.window())});
    ASSERT_TRUE(lv::test::WaitUntil([&] { return lv::ForegroundWindow().window == logo.window(); }));

    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.grab());
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);

    struct Case {
        // The same key press toggles the lock both ways, so a case with a lock key presses it
        // twice and leaves it off for the next case.
        const char* lockKey; // toggled on before and off after, or null
        const char* keys;
        bool fires;
    };
    const Case cases[] = {
        {nullptr, "ctrl+F12", true},
        {nullptr, "F12", false},
        {nullptr, "shift+F12", false},
        {nullptr, "ctrl+shift+F12", false},
        {nullptr, "alt+ctrl+F12", false},
        {"Caps_Lock", "ctrl+F12", true},
        {"Num_Lock", "ctrl+F12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lockKey ? c.lockKey : "") + " " + c.keys);
        spy.clear();
        if (c.lockKey)
            lv::test::Xdotool({QStringLiteral("key"), QLatin1String(c.lockKey)});
        lv::test::Xdotool({QStringLiteral("key"), QLatin1String(c.keys)});
        // An expected signal is waited for and then counted, so a press reported twice fails as
        // well. For an unwanted signal there is nothing to wait for, so the test lets a fixed time
        // pass and then looks.
        if (c.fires) {
            EXPECT_TRUE(lv::test::WaitUntil([&] { return spy.count() > 0; }));
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), 500);
        } else {
            lv::test::Settle(300);
            EXPECT_EQ(spy.count(), 0);
        }
        if (c.lockKey)
            lv::test::Xdotool({QStringLiteral("key"), QLatin1String(c.lockKey)});
    }
    EXPECT_EQ(lv::ForegroundWindow().window, logo.window()) << "the key was taken, not the focus";
}

TEST(GlobalHotKey, ActivatedIsDeliveredFromTheEventLoopNotFromTheFilter)
{
    OtherClient server; // for the root window and the F12 keycode
    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.grab());
    int delivered = 0;
    // A direct connection runs the lambda inside the emit itself. If the filter emitted, delivered
    // would already be 1 when it returns; a queued connection would hide that.
    QObject::connect(&hotKey, &GlobalHotKey::activated, &hotKey, [&](int) { ++delivered; }, Qt::DirectConnection);

    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.root = server.root();
    press.event = server.root();
    press.detail = server.f12();
    // Num Lock is set along with Ctrl, so the filter must accept a lock variant and not just the
    // bare modifier.
    press.state = kCtrl | kNum;
    qintptr result = 0;
    // True tells Qt that the event has been dealt with and must go no further.
    EXPECT_TRUE(hotKey.nativeEventFilter("xcb_generic_event_t", &press, &result));
    EXPECT_EQ(delivered, 0) << "emitted inside the filter";

    // Not ours: another key, another modifier, a key release.
    xcb_key_press_event_t other = press;
    // Each refused event starts as a copy of the accepted press and differs from it in one field,
    // so the refusal can only come from that field.
    other.state = kCtrl | XCB_MOD_MASK_SHIFT;
    EXPECT_FALSE(hotKey.nativeEventFilter("xcb_generic_event_t", &other, &result));
    other = press;
    other.detail = static_cast<xcb_keycode_t>(press.detail + 1);
    EXPECT_FALSE(hotKey.nativeEventFilter("xcb_generic_event_t", &other, &result));
    other = press;
    other.response_type = XCB_KEY_RELEASE;
    EXPECT_FALSE(hotKey.nativeEventFilter("xcb_generic_event_t", &other, &result));

    // Only the first event was accepted, so the count must reach 1 and stay there. The extra time
    // afterwards would bring out a late signal from one of the refused events.
    EXPECT_TRUE(lv::test::WaitUntil([&] { return delivered == 1; }));
    lv::test::Settle(100);
    EXPECT_EQ(delivered, 1);
}

// The key a user writes into the settings file, read as the window reads it.
TEST(GlobalHotKey, KeysFromTheSettingsFile)
{
    struct Case {
        const char* text;
        // Empty when the text must be refused; name is then null and the check of the display name
        // is skipped.
        std::optional<QKeyCombination> key;
        const char* name; // as the warning names it
    };
    // Letter case and spaces around the parts do not matter, and the display name is in capitals.
    // Ctrl+Alt+F9 is refused, but Ctrl+Alt+F13 and Alt+F9 pass, so neither the two modifiers nor
    // the function key is enough for a refusal.
    const Case cases[] = {
        {"Ctrl+F12", QKeyCombination(Qt::ControlModifier, Qt::Key_F12), "CTRL+F12"},
        {" ctrl+shift+f11 ", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F11), "CTRL+SHIFT+F11"},
        {"Print", QKeyCombination(Qt::Key_Print), "PRINT"},
        {"Meta+Alt+K", QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_K), "META+ALT+K"},
        {"", std::nullopt, nullptr},
        {"Ctrl+", std::nullopt, nullptr},
        {"Banana", std::nullopt, nullptr},
        {"Ctrl+F12, Ctrl+F11", std::nullopt, nullptr}, // two keys in a row
        {"Ctrl+Up", std::nullopt, nullptr},           // not a key we grab
        {"Keypad+5", std::nullopt, nullptr},          // nor a modifier we match
        {" Ctrl + F11 ", QKeyCombination(Qt::ControlModifier, Qt::Key_F11), "CTRL+F11"},
        {"ctrl +shift+ f10", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F10), "CTRL+SHIFT+F10"},
        {"Ctrl+Alt+F9", std::nullopt, nullptr},  // switches consoles: never comes to us
        {"Ctrl+Alt+Shift+F1", std::nullopt, nullptr},
        {"Ctrl+Alt+F13", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_F13), "CTRL+ALT+F13"},
        {"Alt+F9", QKeyCombination(Qt::AltModifier, Qt::Key_F9), "ALT+F9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = GlobalHotKey::parseKey(QString::fromUtf8(c.text));
        // Two empty optionals compare equal, so this one check covers refused texts as well as
        // parsed keys.
        EXPECT_EQ(key, c.key);
        if (key && c.name) {
            EXPECT_EQ(GlobalHotKey::displayName(*key), QString::fromUtf8(c.name));
        }
    }
    EXPECT_EQ(GlobalHotKey::displayName(GlobalHotKey::kDefaultKey), "CTRL+F12");
}

// A desktop that uses Ctrl+F12 itself: the user's key is the one grabbed and
// the one that fires, and Ctrl+F12 stays free for the desktop.
TEST(GlobalHotKey, AnotherKeyIsGrabbedAndFiresInstead)
{
    OtherClient desktop;
    // Holding just the plain Ctrl variant is enough to make a grab of the default key fail.
    ASSERT_TRUE(desktop.grabF12(kCtrl));
    GlobalHotKey hotKey;
    hotKey.setKey(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F11));
    ASSERT_TRUE(hotKey.grab());
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);

    lv::test::Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F11")});
    lv::test::Settle(300);
    EXPECT_EQ(spy.count(), 0) << "without Shift it is not the key";
    lv::test::Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+F11")});
    EXPECT_TRUE(lv::test::WaitUntil([&] { return spy.count() == 1; }));

    // Changing the key while one is held releases it but does not grab the new one. That takes
    // another call of grab(), which fails here because desktop still holds Ctrl+F12.
    hotKey.setKey(GlobalHotKey::kDefaultKey); // gives the other key back
    EXPECT_FALSE(hotKey.isGrabbed());
    EXPECT_FALSE(hotKey.grab()) << "Ctrl+F12 is the desktop's";
}

} // namespace
