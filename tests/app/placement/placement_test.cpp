// Always on top and following another window, on a private X server with
// openbox. The followed window is a real xlogo moved and resized with
// xdotool; positions are read back from the server with xwininfo. Message
// boxes are closed by a timer that writes down what they said.
#include "app/AppWindows.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SharedState.h"
#include "support/app/MainWindowTest.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"
#include "support/qt/Xlogo.h"
#include "support/widgets/Backdrop.h"
#include "support/widgets/MessageBoxes.h"
#include "support/widgets/Screen.h"
#include "support/x11/OtherClient.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lv {
namespace {

using test::Backdrop;
using test::ClientRect;
using test::MessageBoxAnswerer;
using test::ScreenPixel;
using test::SeenBox;
using test::Settle;
using test::WaitUntil;
using test::Xdotool;
using test::Xprop;

const QString kPickText = QStringLiteral(
    "Después de aceptar este mensaje cliquea sobre la ventana con la que quieras mantener una posición relativa y "
    "espera 3 segundos.");
const QString kFollowingText = QStringLiteral(
    "Seguimiento de ventana activado con éxito! Ahora Lentevisor mantendrá la posición con la ventana "
    "seleccionada. Puedes desactivarlo volviendo a seleccionar la misma opción.");

// ---- talking to the X server from outside ----

bool isStayOnTop(unsigned long window)
{
    return Xprop(window, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE"));
}

// The X window a widget has now. QWidget::winId() keeps answering the old id
// for a while after Qt has re-created the native window; its QWindow knows.
unsigned long nativeId(const QWidget* widget)
{
    return widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId();
}

// ---- fixtures ----

// The program to follow: an xlogo window with a frame from openbox. Each
// has a title of its own, so that a window still going away is never taken
// for the next one.
class FramedLogo : public test::Xlogo {
public:
    FramedLogo()
        : test::Xlogo(QStringLiteral("Ventana a seguir %1").arg(++made_),
            {QStringLiteral("-geometry"), QStringLiteral("200x150+700+450")})
    {
        Settle(200); // openbox frames it
    }

private:
    static inline int made_ = 0;
};

class PlacementTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        SharedState().FollowTarget = 0;
        showMainWindow(QPoint(100, 100));
    }

    // Chooses "Seguir posición con otra ventana" and, once its first message
    // is closed, clicks the middle of `target` (unless it is null). Returns
    // when the handler has finished, as the item's click does.
    void chooseFollow(const FramedLogo* target)
    {
        closer.onBox = [target](const SeenBox& m) {
            if (target == nullptr || m.text != kPickText)
                return;
            const unsigned long window = target->window();
            QTimer::singleShot(300, [window] {
                const std::optional<QRect> r = ClientRect(window);
                if (!r)
                    return;
                const QPoint c = r->center();
                Xdotool({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
            });
        };
        w->Mantenerposicin1->trigger();
        closer.onBox = nullptr;
    }

    // Where the server has our window.
    QPoint mainOnServer() const
    {
        const std::optional<QRect> r = ClientRect(nativeId(w));
        return r ? r->topLeft() : QPoint(-100000, -100000);
    }

    MessageBoxAnswerer closer;
};

TEST_F(PlacementTest, FollowsMovesAndWideningOfThePickedWindow)
{
    FramedLogo logo;
    ASSERT_NE(logo.window(), 0u);
    const QPoint start = mainOnServer();
    chooseFollow(&logo);

    ASSERT_EQ(closer.seen.size(), 2u);
    EXPECT_EQ(closer.seen[0].title, QStringLiteral("Seleccionar ventana"));
    EXPECT_EQ(closer.seen[0].text, kPickText);
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(closer.seen[1].title, QStringLiteral("Seleccionar ventana"));
    EXPECT_EQ(closer.seen[1].text, kFollowingText);
    EXPECT_EQ(closer.seen[1].icon, QMessageBox::Information);
    ASSERT_TRUE(w->TimerPos->isActive());
    EXPECT_EQ(SharedState().FollowTarget, logo.window());
    EXPECT_TRUE(w->Mantenerposicin1->isChecked());
    // Following puts the window on top, and the window does not jump.
    EXPECT_TRUE(w->btn_on_top->isChecked());
    EXPECT_TRUE(WaitUntil([&] { return isStayOnTop(nativeId(w)); }));
    EXPECT_FALSE(w->Siemprearriba1->isChecked());
    EXPECT_TRUE(WaitUntil([&] { return mainOnServer() == start; }))
        << "main at " << mainOnServer().x() << "," << mainOnServer().y();

    struct Step {
        const char* what;
        QStringList command;
    };
    const Step steps[] = {
        {"move", {"windowmove", logo.id(), "800", "600"}},
        {"widen", {"windowsize", logo.id(), "260", "150"}},
        {"narrow", {"windowsize", logo.id(), "150", "150"}},
        {"move left and up", {"windowmove", logo.id(), "650", "420"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::optional<QRect> before = ClientRect(logo.window());
        ASSERT_TRUE(before);
        const QPoint mainBefore = mainOnServer();
        ASSERT_TRUE(Xdotool(step.command));
        ASSERT_TRUE(WaitUntil([&] { return ClientRect(logo.window()) != before; }));
        const QRect after = *ClientRect(logo.window());
        // Same distance to the target's top edge and to its right edge.
        const QPoint expected =
            mainBefore + QPoint(after.right() - before->right(), after.top() - before->top());
        EXPECT_TRUE(WaitUntil([&] { return mainOnServer() == expected; }))
            << "main at " << mainOnServer().x() << "," << mainOnServer().y() << ", expected " << expected.x() << ","
            << expected.y();
    }

    // A minimized window still counts: following goes on, nothing is said.
    const QPoint beforeMinimize = mainOnServer();
    ASSERT_TRUE(Xdotool({"windowminimize", logo.id()}));
    Settle(500);
    EXPECT_TRUE(w->TimerPos->isActive());
    EXPECT_EQ(closer.seen.size(), 2u);
    EXPECT_EQ(mainOnServer(), beforeMinimize);

    // Choosing the item again stops following; the window stays where it is.
    w->Mantenerposicin1->trigger();
    EXPECT_FALSE(w->TimerPos->isActive());
    EXPECT_FALSE(w->Mantenerposicin1->isChecked());
    EXPECT_EQ(closer.seen.size(), 2u);
    EXPECT_TRUE(w->btn_on_top->isChecked());
}

TEST_F(PlacementTest, TargetGoneOrHiddenSendsTheWindowToTheScreenCentre)
{
    struct Case {
        const char* what;
        std::function<void(FramedLogo&)> end;
    };
    const Case cases[] = {
        {"closed", [](FramedLogo& logo) { logo.kill(); }},
        {"unmapped", [](FramedLogo& logo) { Xdotool({"windowunmap", logo.id()}); }},
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centreCorner(screen.width() / 2 - w->width(), screen.height() / 2 - w->height());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closer.seen.clear();
        w->move(100, 100);
        FramedLogo logo;
        ASSERT_NE(logo.window(), 0u);
        chooseFollow(&logo);
        ASSERT_TRUE(w->TimerPos->isActive());
        ASSERT_EQ(closer.seen.size(), 2u);

        c.end(logo);
        ASSERT_TRUE(WaitUntil([&] { return closer.seen.size() == 3; }));
        EXPECT_FALSE(w->TimerPos->isActive());
        EXPECT_EQ(closer.seen[2].title, QStringLiteral("Seguir posición con otra ventana fue desactivado"));
        EXPECT_EQ(closer.seen[2].text, QStringLiteral("La ventana seleccionada ya no está visible"));
        EXPECT_EQ(closer.seen[2].icon, QMessageBox::Warning);
        EXPECT_TRUE(WaitUntil([&] { return !w->Mantenerposicin1->isChecked(); }));
        // The bottom-right corner is at the centre of the screen.
        EXPECT_TRUE(WaitUntil([&] { return mainOnServer() == centreCorner; }));
        // Always on top stays.
        EXPECT_TRUE(w->btn_on_top->isChecked());
        Settle(100);
        EXPECT_EQ(closer.seen.size(), 3u);
    }
}

TEST_F(PlacementTest, NoOtherWindowPickedIsAnError)
{
    FramedLogo bystander; // there, but not clicked
    ASSERT_NE(bystander.window(), 0u);
    w->raise();
    w->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return w->isActiveWindow(); }));
    const QPoint start = mainOnServer();
    chooseFollow(nullptr);

    ASSERT_EQ(closer.seen.size(), 2u);
    EXPECT_EQ(closer.seen[0].text, kPickText);
    EXPECT_EQ(closer.seen[1].title, QStringLiteral("Lentevisor"));
    EXPECT_EQ(closer.seen[1].text, QStringLiteral("No se detectó la selección de otra ventana"));
    EXPECT_EQ(closer.seen[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(w->TimerPos->isActive());
    EXPECT_FALSE(w->Mantenerposicin1->isChecked());
    EXPECT_FALSE(w->btn_on_top->isChecked());
    EXPECT_EQ(SharedState().FollowTarget, 0u);
    EXPECT_EQ(mainOnServer(), start);
}

TEST_F(PlacementTest, InFullScreenModeFollowingShowsNoMarkAndStoppingLeavesOne)
{
    w->btn_pantalla_completa->click();
    ASSERT_FALSE(w->btn_on_top->isChecked());
    FramedLogo logo;
    ASSERT_NE(logo.window(), 0u);
    chooseFollow(&logo);

    ASSERT_EQ(closer.seen.size(), 2u);
    EXPECT_EQ(closer.seen[1].text, kFollowingText);
    EXPECT_TRUE(w->TimerPos->isActive());
    EXPECT_TRUE(w->btn_on_top->isChecked());
    // Putting the window on top re-ran the full-screen button, which took the mark away.
    EXPECT_FALSE(w->Mantenerposicin1->isChecked());
    EXPECT_TRUE(w->btn_pantalla_completa->isChecked());

    w->Mantenerposicin1->trigger();
    EXPECT_FALSE(w->TimerPos->isActive());
    EXPECT_TRUE(w->Mantenerposicin1->isChecked());
}

TEST_F(PlacementTest, ToggleAndMenuItemKeepTheirOwnMarks)
{
    struct Step {
        const char* what;
        QToolButton* mode;
        bool viaMenu;
        bool onTop;
        bool mark;
    };
    // The toggle never touches the menu's mark, except that re-running the
    // full-screen button clears it; the menu item sets it to the toggle's state.
    const Step steps[] = {
        {"toggle down", w->btn_marco, false, true, false},
        {"toggle up", w->btn_marco, false, false, false},
        {"menu on", w->btn_marco, true, true, true},
        {"menu off", w->btn_marco, true, false, false},
        {"menu on again", w->btn_marco, true, true, true},
        {"toggle up keeps the mark", w->btn_marco, false, false, true},
        {"full screen: menu on", w->btn_pantalla_completa, true, true, true},
        {"full screen: toggle up clears the mark", w->btn_pantalla_completa, false, false, false},
        {"active window: menu on", w->btn_ventana, true, true, true},
        {"active window: toggle up keeps the mark", w->btn_ventana, false, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!s.mode->isChecked())
            s.mode->click();
        const QPoint at = mainOnServer();
        if (s.viaMenu)
            w->Siemprearriba1->trigger();
        else
            w->btn_on_top->click();
        EXPECT_EQ(w->btn_on_top->isChecked(), s.onTop);
        EXPECT_EQ(w->Siemprearriba1->isChecked(), s.mark);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(WaitUntil([&] { return isStayOnTop(nativeId(w)) == s.onTop; }));
        // The new native window is where the old one was.
        EXPECT_TRUE(WaitUntil([&] { return mainOnServer() == at; }))
            << "at " << mainOnServer().x() << "," << mainOnServer().y() << ", was " << at.x() << "," << at.y();
        EXPECT_EQ(w->size(), QSize(358, 313));
        EXPECT_TRUE(s.mode->isChecked());
    }
    EXPECT_TRUE(closer.seen.empty());
}

TEST_F(PlacementTest, ShapeAndHotKeySurviveTheStyleChange)
{
    Backdrop back(QColor(0, 190, 0), Backdrop::Manager::Managed);
    back.setGeometry(w->geometry().adjusted(-40, -40, 40, 40));
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    Settle(200);

    const QRect hole = SharedState().FrameHole;
    struct Case {
        const char* what;
        QToolButton* mode;
        QPoint seeThrough; // window coordinates where the backdrop must show
        QPoint covered;    // and where our window must
    };
    const Case cases[] = {
        {"frame", w->btn_marco, hole.center(), {300, 40}},
        {"full screen", w->btn_pantalla_completa, {180, 150}, {300, 40}},
        {"frame again", w->btn_marco, hole.center() + QPoint(0, 60), {1, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.mode->click();
        for (bool down : {true, false}) {
            SCOPED_TRACE(down ? "on top" : "normal");
            w->btn_on_top->click();
            ASSERT_EQ(w->btn_on_top->isChecked(), down);
            if (!down)
                w->raise(); // in the normal layer the backdrop may be above us
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            const QPoint through = w->mapToGlobal(c.seeThrough);
            const QPoint covered = w->mapToGlobal(c.covered);
            EXPECT_TRUE(WaitUntil([&] {
                return ScreenPixel(through) == QColor(0, 190, 0) && ScreenPixel(covered) != QColor(0, 190, 0);
            }));
        }
    }

    // Another program cannot have the key: we hold it still.
    EXPECT_FALSE(test::OtherClientCanGrabCtrlF12());

    // And Ctrl+F12 still captures.
    w->Copiaralportapapeles1->trigger();
    w->Consonido1->setChecked(false);
    const int count = SharedState().CaptureCount;
    ASSERT_TRUE(Xdotool({"key", "ctrl+F12"}));
    EXPECT_TRUE(WaitUntil([&] { return SharedState().CaptureCount == count + 1 && !closer.seen.empty(); }));
    ASSERT_FALSE(closer.seen.empty());
    EXPECT_EQ(closer.seen.back().title, QStringLiteral("Captura realizada"));
}

} // namespace
} // namespace lv
