#include "platform/x11/GlobalHotKey.h"

#include "TestSupport.h"
#include "platform/x11/ForegroundWindow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <memory>

namespace {

using lv::GlobalHotKey;

// A second X client of our own, for grabs that compete with ours.
class OtherClient {
public:
    OtherClient() : conn_(xcb_connect(nullptr, nullptr))
    {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(conn_);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_F12);
        f12_ = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherClient() { xcb_disconnect(conn_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // True when the server gave us F12 with these modifiers.
    bool grabF12(std::uint16_t modifiers)
    {
        xcb_generic_error_t* error = xcb_request_check(conn_,
            xcb_grab_key_checked(conn_, 0, root_, modifiers, f12_, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool ok = error == nullptr;
        std::free(error);
        return ok;
    }
    xcb_window_t root() const { return root_; }
    xcb_keycode_t f12() const { return f12_; }
    void ungrabF12(std::uint16_t modifiers)
    {
        xcb_ungrab_key(conn_, f12_, root_, modifiers);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }
    xcb_connection_t* conn_;
    xcb_window_t root_ = 0;
    xcb_keycode_t f12_ = 0;
};

constexpr std::uint16_t kCtrl = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kLock = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kNum = XCB_MOD_MASK_2; // Num Lock on Xvfb's keyboard
constexpr std::uint16_t kVariants[] = {kCtrl, kCtrl | kLock, kCtrl | kNum, kCtrl | kLock | kNum};

TEST(GlobalHotKey, HeldKeyIsRefusedToOtherClientsUntilReleased)
{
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
        if (mods != GetParam()) {
            EXPECT_TRUE(third.grabF12(mods)) << "modifiers " << mods << " left grabbed";
            third.ungrabF12(mods);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachVariant, GlobalHotKeyTaken, testing::ValuesIn(kVariants));

TEST(GlobalHotKey, CtrlF12FiresWhileAnotherProgramHasTheFocus)
{
    lv::test::Xlogo logo(QStringLiteral("Otra ventana"), {QStringLiteral("-geometry"), QStringLiteral("121x91+300+200")});
    ASSERT_NE(logo.window(), 0u);
    lv::test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(logo.window())});
    ASSERT_TRUE(lv::test::waitUntil([&] { return lv::ForegroundWindow().window == logo.window(); }));

    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.grab());
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);

    struct Case {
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
            lv::test::xdotool({QStringLiteral("key"), QLatin1String(c.lockKey)});
        lv::test::xdotool({QStringLiteral("key"), QLatin1String(c.keys)});
        if (c.fires) {
            EXPECT_TRUE(lv::test::waitUntil([&] { return spy.count() > 0; }));
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), 500);
        } else {
            lv::test::pump(300);
            EXPECT_EQ(spy.count(), 0);
        }
        if (c.lockKey)
            lv::test::xdotool({QStringLiteral("key"), QLatin1String(c.lockKey)});
    }
    EXPECT_EQ(lv::ForegroundWindow().window, logo.window()) << "the key was taken, not the focus";
}

TEST(GlobalHotKey, ActivatedIsDeliveredFromTheEventLoopNotFromTheFilter)
{
    OtherClient server; // for the root window and the F12 keycode
    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.grab());
    int delivered = 0;
    QObject::connect(&hotKey, &GlobalHotKey::activated, &hotKey, [&](int) { ++delivered; }, Qt::DirectConnection);

    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.root = server.root();
    press.event = server.root();
    press.detail = server.f12();
    press.state = kCtrl | kNum;
    qintptr result = 0;
    EXPECT_TRUE(hotKey.nativeEventFilter("xcb_generic_event_t", &press, &result));
    EXPECT_EQ(delivered, 0) << "emitted inside the filter";

    // Not ours: another key, another modifier, a key release.
    xcb_key_press_event_t other = press;
    other.state = kCtrl | XCB_MOD_MASK_SHIFT;
    EXPECT_FALSE(hotKey.nativeEventFilter("xcb_generic_event_t", &other, &result));
    other = press;
    other.detail = static_cast<xcb_keycode_t>(press.detail + 1);
    EXPECT_FALSE(hotKey.nativeEventFilter("xcb_generic_event_t", &other, &result));
    other = press;
    other.response_type = XCB_KEY_RELEASE;
    EXPECT_FALSE(hotKey.nativeEventFilter("xcb_generic_event_t", &other, &result));

    EXPECT_TRUE(lv::test::waitUntil([&] { return delivered == 1; }));
    lv::test::pump(100);
    EXPECT_EQ(delivered, 1);
}

} // namespace
