/*
 * Checks how the active window, its title, its outer rectangle and the window under the pointer
 * are found, using real X clients. xlogo and small Qt windows are the subjects, xdotool and xprop
 * change their state from outside, and xwininfo supplies the rectangles to compare with. The
 * server, the window manager and the other clients act in their own time, so many state changes
 * are polled with WaitUntil rather than read once. The ForegroundWindow tests need a window
 * manager that frames windows; the NoWmForegroundWindow test needs a display without one.
 */
#include "platform/x11/ForegroundWindow.h"

#include "platform/x11/ScreenGrab.h"
#include "support/qt/Process.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"
#include "support/qt/Xlogo.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using lv::test::WaitUntil;
using lv::test::Xlogo;
using lv::test::Xdotool;

QString id(unsigned long window)
{
    return QString::number(window);
}

// With openbox: the active window, its title, and its rectangle with frame and title bar.
TEST(ForegroundWindow, ActiveWindowWithItsFrame)
{
    Xlogo first(QStringLiteral("Primera ventana"), {QStringLiteral("-geometry"), QStringLiteral("151x97+60+40")});
    Xlogo second(QStringLiteral("Segunda ventana"), {QStringLiteral("-geometry"), QStringLiteral("133x71+400+300")});
    // Going back to the first window shows that the answer follows activation, not the order in
    // which the windows were made.
    for (const Xlogo* logo : {&first, &second, &first}) {
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(logo->window())});
        // xdotool has its own connection, so the change is awaited through the code under test
        // before title and rectangle are taken from one snapshot.
        ASSERT_TRUE(WaitUntil([&] { return lv::ForegroundWindow().window == logo->window(); }));
        const lv::ForegroundWindowInfo info = lv::ForegroundWindow();
        EXPECT_EQ(info.title, logo == &second ? QStringLiteral("Segunda ventana") : QStringLiteral("Primera ventana"));
        const QRect frame = lv::test::XwininfoRect(logo->window(), true);
        const QRect client = lv::test::XwininfoRect(logo->window(), false);
        EXPECT_EQ(info.outerRect, frame);
        EXPECT_TRUE(info.outerRect.contains(client));
        EXPECT_GT(client.top() - info.outerRect.top(), 10) << "the title bar is part of the rectangle";
        EXPECT_EQ(lv::WindowOuterRect(logo->window()), frame);
    }
}

class TitledWindow : public QRasterWindow {
public:
    explicit TitledWindow(const QString& title)
    {
        setTitle(title);
        setGeometry(200, 200, 99, 51);
        show();
    }
};

// Titles come as UTF-8 from _NET_WM_NAME and are cut to 99 characters,
// never through the middle of a character.
TEST(ForegroundWindow, TitleIsUtf8AndCutTo99Characters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB7"); // camera, two UTF-16 units
    struct Case {
        QString title;
        QString expected;
    };
    // Length is counted in UTF-16 units. With 98 letters the emoji would take units 99 and 100,
    // and a cut at 99 would keep half of it, so the title ends at 98. With 97 letters it ends
    // exactly at 99 and stays whole.
    const Case cases[] = {
        {QString::fromUtf8("Captura de pantalla — año 2007 ñandú"),
            QString::fromUtf8("Captura de pantalla — año 2007 ñandú")},
        {QString(99, QLatin1Char('x')), QString(99, QLatin1Char('x'))},
        {QString(150, QLatin1Char('y')) + QStringLiteral("END"), QString(99, QLatin1Char('y'))},
        {QString(98, QLatin1Char('z')) + emoji + QStringLiteral("tail"), QString(98, QLatin1Char('z'))},
        {QString(97, QLatin1Char('w')) + emoji + QStringLiteral("tail"), QString(97, QLatin1Char('w')) + emoji},
    };
    for (const Case& c : cases) {
        TitledWindow window(c.title);
        ASSERT_TRUE(WaitUntil([&] { return lv::IsWindowViewable(window.winId()); }));
        EXPECT_TRUE(WaitUntil([&] { return lv::WindowTitle(window.winId()) == c.expected; }))
            << "got " << lv::WindowTitle(window.winId()).toStdString();
        EXPECT_LE(lv::WindowTitle(window.winId()).size(), 99);
    }
}

TEST(ForegroundWindow, LegacyWmNameWhenThereIsNoNetWmName)
{
    TitledWindow window(QStringLiteral("Nombre nuevo"));
    // Qt's own title must have arrived first; written later, it could bring back the property
    // removed below.
    ASSERT_TRUE(WaitUntil([&] { return lv::WindowTitle(window.winId()) == QStringLiteral("Nombre nuevo"); }));
    const QString w = id(window.winId());
    ASSERT_EQ(lv::test::RunProgram(QStringLiteral("xprop"), {QStringLiteral("-id"), w, QStringLiteral("-remove"), QStringLiteral("_NET_WM_NAME")}).exitCode, 0);
    ASSERT_EQ(lv::test::RunProgram(QStringLiteral("xprop"), {QStringLiteral("-id"), w, QStringLiteral("-f"), QStringLiteral("WM_NAME"),
                  QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("WM_NAME"), QStringLiteral("Nombre antiguo")}).exitCode,
        0);
    EXPECT_EQ(lv::WindowTitle(window.winId()), QStringLiteral("Nombre antiguo"));
}

// Interns the name, creating the atom if it does not exist yet, and waits for the reply. The
// length is passed along, so the name needs no terminating NUL. A failed request gives
// XCB_ATOM_NONE; the reply belongs to the caller, and free() accepts null.
xcb_atom_t atom(xcb_connection_t* conn, std::string_view name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A text property as a program may set it: given type, given bytes (NULs
// included), or no property at all.
struct TextProperty {
    const char* type = nullptr; // nullptr: removed
    std::string_view bytes;
};

// Writes through Qt's own X connection. The ASSERT leaves only this helper, not the test that
// calls it. The 8 is the unit size in bits, so the length counts bytes and NULs go through
// unchanged.
void setTextProperty(unsigned long window, const char* name, const TextProperty& value)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11 != nullptr && x11->connection() != nullptr);
    xcb_connection_t* conn = x11->connection();
    const auto w = static_cast<xcb_window_t>(window);
    if (value.type == nullptr)
        xcb_delete_property(conn, w, atom(conn, name));
    else
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, atom(conn, name), atom(conn, value.type), 8,
            static_cast<std::uint32_t>(value.bytes.size()), value.bytes.data());
    // Requests are buffered by xcb; without the flush they might not reach the server while the
    // test waits.
    xcb_flush(conn);
}

// Programs set _NET_WM_NAME and WM_NAME with either text type, and some put a
// NUL (and more) into them; the title is what comes before the first NUL.
TEST(ForegroundWindow, TitleTakesEitherTextTypeEndsAtNulAndFallsBackToWmName)
{
    using namespace std::string_view_literals;
    struct Case {
        const char* what;
        TextProperty netWmName;
        TextProperty wmName;
        QString expected;
    };
    // The sv suffix keeps the bytes after a NUL: the view of notes.txt, NUL, zzz has 13, of which
    // the title takes 9. The Latin-1 literal is split because the hex escape would otherwise
    // swallow the a that follows F1. A leading NUL leaves an empty title, which falls through to
    // WM_NAME just as an empty property does.
    const Case cases[] = {
        {"_NET_WM_NAME as Latin-1 STRING", {"STRING", "Ma\xF1" "ana"sv}, {"STRING", "viejo"sv},
            QString::fromUtf8("Mañana")},
        {"empty _NET_WM_NAME", {"UTF8_STRING", ""sv}, {"STRING", "Nombre antiguo"sv}, QStringLiteral("Nombre antiguo")},
        {"no _NET_WM_NAME, UTF-8 WM_NAME", {}, {"UTF8_STRING", "a\xC3\xB1o"sv}, QString::fromUtf8("año")},
        {"NUL inside _NET_WM_NAME", {"UTF8_STRING", "notes.txt\0zzz"sv}, {"STRING", "viejo"sv},
            QStringLiteral("notes.txt")},
        {"NUL inside WM_NAME", {}, {"STRING", "notes.txt\0\0zzz"sv}, QStringLiteral("notes.txt")},
        {"_NET_WM_NAME that starts with NUL", {"UTF8_STRING", "\0zzz"sv}, {"STRING", "viejo"sv},
            QStringLiteral("viejo")},
    };
    TitledWindow window(QStringLiteral("Inicial"));
    ASSERT_TRUE(WaitUntil([&] { return lv::WindowTitle(window.winId()) == QStringLiteral("Inicial"); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both properties are set or removed in every case, so nothing is left over from the case
        // before.
        setTextProperty(window.winId(), "_NET_WM_NAME", c.netWmName);
        setTextProperty(window.winId(), "WM_NAME", c.wmName);
        EXPECT_TRUE(WaitUntil([&] { return lv::WindowTitle(window.winId()) == c.expected; }))
            << "got \"" << lv::WindowTitle(window.winId()).toStdString() << "\" (" << lv::WindowTitle(window.winId()).size()
            << " units)";
    }
}

// What "follow a window" relies on: mapped or not, there or gone.
TEST(ForegroundWindow, ViewableTitleAndRectangleFollowTheWindowsLife)
{
    Xlogo logo(QStringLiteral("Seguida"), {QStringLiteral("-geometry"), QStringLiteral("101x77+500+100")});
    const unsigned long w = logo.window();
    // Read without polling, so Xlogo must have its window mapped and titled when its constructor
    // returns.
    EXPECT_TRUE(lv::IsWindowViewable(w));
    EXPECT_EQ(lv::WindowTitle(w), QStringLiteral("Seguida"));

    // Minimizing unmaps the window but keeps it alive, so the same id must become viewable again,
    // unlike after kill() below.
    Xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id(w)});
    EXPECT_TRUE(WaitUntil([&] { return !lv::IsWindowViewable(w); })) << "minimized";
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(w)});
    EXPECT_TRUE(WaitUntil([&] { return lv::IsWindowViewable(w); })) << "restored";
    // Viewable comes before the window manager has put the frame back in place.
    EXPECT_TRUE(WaitUntil([&] { return lv::WindowOuterRect(w) == lv::test::XwininfoRect(w, true); }))
        << "ours " << lv::WindowOuterRect(w).x() << "," << lv::WindowOuterRect(w).y() << " "
        << lv::WindowOuterRect(w).width() << "x" << lv::WindowOuterRect(w).height();

    // From here the id names no window. Queries on it must give plain empty answers rather than
    // fail, since a followed window can close at any moment.
    logo.kill();
    EXPECT_TRUE(WaitUntil([&] { return !lv::IsWindowViewable(w); })) << "gone";
    EXPECT_EQ(lv::WindowTitle(w), QString());
    EXPECT_TRUE(lv::WindowOuterRect(w).isEmpty());

    EXPECT_FALSE(lv::IsWindowViewable(0));
    // This value is wider than the 32 bits of an X window id.
    EXPECT_FALSE(lv::IsWindowViewable(0xFFFFFFFFFul));
    EXPECT_TRUE(lv::WindowOuterRect(0).isEmpty());
}

TEST(ForegroundWindow, WindowUnderPointerIsTheClientNotTheFrame)
{
    Xlogo logo(QStringLiteral("Bajo el puntero"), {QStringLiteral("-geometry"), QStringLiteral("121x81+700+500")});
    const QRect frame = lv::test::XwininfoRect(logo.window(), true);
    Xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()), QString::number(frame.center().y())});
    EXPECT_EQ(lv::WindowUnderPointer(), logo.window());
    // The title bar belongs to the frame: still the same client.
    Xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()), QString::number(frame.top() + 3)});
    EXPECT_EQ(lv::WindowUnderPointer(), logo.window());
    // A spot near the bottom left corner, clear of the logo that starts at x = 700: over the bare
    // root the answer is 0.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QString::number(lv::ScreenRect().bottom() - 5)});
    EXPECT_EQ(lv::WindowUnderPointer(), 0u);
}

// Without a window manager: no _NET_ACTIVE_WINDOW, no frames, no WM_STATE.
TEST(NoWmForegroundWindow, FallsBackOnFocusThenPointerThenScreen)
{
    // These checks must come before any window is made: with nothing under the pointer and no
    // focused client the search ends at the whole screen, reported with window 0 and no title.
    EXPECT_EQ(lv::ForegroundWindow().window, 0u) << "focus on PointerRoot over the bare root";
    EXPECT_EQ(lv::ForegroundWindow().outerRect, lv::ScreenRect());
    EXPECT_EQ(lv::ForegroundWindow().title, QString());

    Xlogo a(QStringLiteral("Ventana A"), {QStringLiteral("-geometry"), QStringLiteral("101x61+100+80"), QStringLiteral("-bw"), QStringLiteral("3")});
    Xlogo b(QStringLiteral("Ventana B"), {QStringLiteral("-geometry"), QStringLiteral("91x51+400+300")});

    // Focus still on PointerRoot: the window under the pointer.
    const QRect aRect = lv::test::XwininfoRect(a.window(), false);
    Xdotool({QStringLiteral("mousemove"), QString::number(aRect.center().x()), QString::number(aRect.center().y())});
    lv::ForegroundWindowInfo info = lv::ForegroundWindow();
    EXPECT_EQ(info.window, a.window());
    EXPECT_EQ(info.title, QStringLiteral("Ventana A"));
    EXPECT_EQ(info.outerRect, aRect);
    // The 3 pixel border adds to both sides: 101 + 2 * 3 = 107.
    EXPECT_EQ(info.outerRect.width(), 101 + 6) << "the X border counts";

    // A client that takes the focus wins over the pointer.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id(b.window())});
    info = lv::ForegroundWindow();
    EXPECT_EQ(info.window, b.window());
    EXPECT_EQ(info.title, QStringLiteral("Ventana B"));
    EXPECT_EQ(info.outerRect, lv::test::XwininfoRect(b.window(), false));
    // The pointer never left Ventana A, so the two rules disagree here and the focus is shown to
    // have won.
    EXPECT_EQ(lv::WindowUnderPointer(), a.window());
}

} // namespace
