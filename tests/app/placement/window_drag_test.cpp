// Dragging the viewfinder by its toolbar strip under openbox, with each mouse
// button that drags: the window follows while the button is held and stays
// where it was let go. The window manager's own move ends only on the left
// button, so a drag with another button must not be handed to it.
#include "app/AppWindows.h"
#include "app/ServerPosition.h"
#include "support/app/MainWindowTest.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"

#include <QToolButton>
#include <QStringList>

#include <gtest/gtest.h>

namespace lv {
namespace {

using test::Settle;
using test::WaitUntil;
using test::Xdotool;

class WindowDragTest : public test::MainWindowTest {
protected:
    void SetUp() override { showMainWindow(QPoint(200, 150)); }

    void TearDown() override
    {
        // A move the window manager still runs would catch the next test's window.
        Xdotool({"click", "1"});
        MainWindowTest::TearDown();
    }

    static bool pointer(const QPoint& at)
    {
        return Xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
};

TEST_F(WindowDragTest, EachButtonsDragEndsAtItsRelease)
{
    for (const char* button : {"1", "2"}) {
        SCOPED_TRACE(std::string("button ") + button);
        SyncPositionFromServer(*w);
        const QPoint start = ServerTopLeft(*w);
        const QPoint grip = start + QPoint(280, 40); // on the strip, right of the buttons
        ASSERT_TRUE(pointer(grip));
        ASSERT_TRUE(Xdotool({"mousedown", button}));
        Settle(100);
        // In steps, as a hand moves.
        for (int step = 1; step <= 4; ++step) {
            ASSERT_TRUE(pointer(grip + QPoint(15, 10) * step));
            Settle(50);
        }
        ASSERT_TRUE(Xdotool({"mouseup", button}));
        Settle(200);
        const QPoint dropped = start + QPoint(60, 40);
        EXPECT_TRUE(WaitUntil([&] { return ServerTopLeft(*w) == dropped; }))
            << ServerTopLeft(*w).x() << "," << ServerTopLeft(*w).y();

        // The pointer goes on without a button: the window stays.
        ASSERT_TRUE(pointer(grip + QPoint(200, 150)));
        Settle(400);
        const QPoint after = ServerTopLeft(*w);
        EXPECT_EQ(after, dropped) << "the window went on to " << after.x() << "," << after.y();
    }
}

// A click on the strip shorter than the window manager is quick (press and
// release at once): nothing moves, then or when the pointer goes on, and
// the next click is the program's: the manager is not left waiting for a
// release that has already come.
TEST_F(WindowDragTest, AShortClickOnTheStripLeavesNoMoveBehind)
{
    SyncPositionFromServer(*w);
    const QPoint start = ServerTopLeft(*w);
    const QPoint grip = start + QPoint(280, 40);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("click " + std::to_string(round));
        ASSERT_TRUE(pointer(grip));
        ASSERT_TRUE(Xdotool({"click", "1"}));
        Settle(300);
        ASSERT_TRUE(pointer(grip + QPoint(120, 90)));
        Settle(400);
        EXPECT_EQ(ServerTopLeft(*w), start) << "the window went on to " << ServerTopLeft(*w).x() << ","
                                            << ServerTopLeft(*w).y();
    }
    // The next click reaches the program: the mode button goes down.
    QToolButton* fullScreen = w->btn_pantalla_completa;
    ASSERT_FALSE(fullScreen->isChecked());
    const QPoint button = fullScreen->mapToGlobal(fullScreen->rect().center());
    ASSERT_TRUE(pointer(button));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return fullScreen->isChecked(); }, 3000)) << "the click was swallowed";
}

} // namespace
} // namespace lv
