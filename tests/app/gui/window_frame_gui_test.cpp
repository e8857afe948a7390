// The viewfinder's own window frame, without a window manager, so that every
// drag is the frame's own: which part of the frame the mouse is over (resize
// cursor, what a drag from there moves or sizes), and the close box's hover,
// press and click.
#include "support/app/MainWindowTest.h"
#include "support/qt/Wait.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <optional>

namespace lv {
namespace {

using test::WaitUntil;

class WindowFrameTest : public test::MainWindowTest {
protected:
    static constexpr QRect kStart{200, 150, 358, 313};

    void SetUp() override
    {
        showMainWindow(kStart.topLeft());
        placeAtStart();
    }

    void placeAtStart()
    {
        w->setGeometry(kStart);
        ASSERT_TRUE(WaitUntil([this] { return w->geometry() == kStart; }));
    }

    // A mouse event as the window system would hand it to the window.
    void send(QEvent::Type type, QPoint at, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }

    void hover(QPoint at) { send(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton); }

    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button);
    }

    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton);
    }

    // Presses at `at`, moves the mouse by `by` and releases it there.
    void drag(QPoint at, QPoint by)
    {
        const QPoint global = w->mapToGlobal(at);
        send(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at + by, global + by, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + by, global + by, Qt::LeftButton, Qt::NoButton);
    }

    // The colour the window paints there, as #rrggbb (TFrmMain's own grab
    // takes the screen).
    QString pixel(QPoint at) const
    {
        return static_cast<QWidget*>(w)->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0).name();
    }
};

TEST_F(WindowFrameTest, EachPartOfTheFrameHasItsCursorAndDrag)
{
    // The window is 358 x 313 at (200, 150). The border is 4 px wide; near a
    // corner (12 px) it resizes both sides; the caption bar (22 px, top border
    // included) moves the window; the frame stops where the toolbar begins.
    const QPoint by(10, 7);
    struct Case {
        const char* where;
        QPoint at;
        std::optional<Qt::CursorShape> cursor; // none: the window's own cursor
        QPoint drag;
        QRect after;
    };
    const Case cases[] = {
        {"caption bar", {100, 10}, {}, by, {210, 157, 358, 313}},
        {"caption bar's last row", {100, 21}, {}, by, {210, 157, 358, 313}},
        {"first row below the caption bar", {100, 22}, {}, by, kStart},
        {"just inside the left border", {4, 100}, {}, by, kStart},
        {"left border", {0, 100}, Qt::SizeHorCursor, by, {210, 150, 348, 313}},
        {"right border", {357, 100}, Qt::SizeHorCursor, by, {200, 150, 368, 313}},
        {"right border beside the caption", {355, 15}, Qt::SizeHorCursor, by, {200, 150, 368, 313}},
        {"top border", {100, 3}, Qt::SizeVerCursor, by, {200, 157, 358, 306}},
        {"bottom border", {100, 309}, Qt::SizeVerCursor, by, {200, 150, 358, 320}},
        {"top-left corner, on the top border", {11, 0}, Qt::SizeFDiagCursor, by, {210, 157, 348, 306}},
        {"top-left corner, on the left border", {0, 11}, Qt::SizeFDiagCursor, by, {210, 157, 348, 306}},
        {"top border past the corner", {12, 0}, Qt::SizeVerCursor, by, {200, 157, 358, 306}},
        {"bottom-right corner", {346, 312}, Qt::SizeFDiagCursor, by, {200, 150, 368, 320}},
        {"top-right corner", {357, 11}, Qt::SizeBDiagCursor, by, {200, 157, 368, 306}},
        {"bottom-left corner", {3, 301}, Qt::SizeBDiagCursor, by, {210, 150, 348, 320}},
        // The opposite side stays put when the minimum size is reached.
        {"left border past the minimum width", {0, 100}, Qt::SizeHorCursor, {400, 0}, {549, 150, 9, 313}},
        {"top border past the minimum height", {100, 0}, Qt::SizeVerCursor, {0, 300}, {200, 398, 358, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        hover(c.at);
        EXPECT_EQ(w->testAttribute(Qt::WA_SetCursor), c.cursor.has_value());
        if (c.cursor) {
            EXPECT_EQ(w->cursor().shape(), *c.cursor);
        }
        drag(c.at, c.drag);
        EXPECT_TRUE(WaitUntil([&] { return w->geometry() == c.after; }))
            << w->x() << "," << w->y() << " " << w->width() << "x" << w->height();
        placeAtStart();
    }
}

TEST_F(WindowFrameTest, CloseBoxLightsUpAndClosesOnlyOnAClickInsideIt)
{
    // The close box is 18 x 14 px at (width - 24, 5); this pixel lies inside
    // its rounded corner and away from the cross.
    const QPoint box(336, 7);
    const QString hot = QStringLiteral("#d93636"), pressed = QStringLiteral("#a81e1e");
    const QPoint caption(100, 10);
    const QString plain = pixel(box);
    ASSERT_NE(plain, hot);
    ASSERT_NE(plain, pressed);

    hover(box);
    EXPECT_EQ(pixel(box), hot);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
    EXPECT_EQ(pixel(box), plain);

    // The right button opens the menu instead.
    hover(box);
    press(box, Qt::RightButton);
    release(box, Qt::RightButton);
    EXPECT_TRUE(w->isVisible());

    // Pressed, then let go elsewhere: the press shows until the release,
    // which does not close.
    press(box);
    EXPECT_EQ(pixel(box), pressed);
    send(QEvent::MouseMove, caption, w->mapToGlobal(caption), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(pixel(box), pressed);
    release(caption);
    EXPECT_EQ(pixel(box), plain);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), kStart);

    // Pressed elsewhere and let go on the box: no close either.
    press(caption);
    release(box);
    EXPECT_TRUE(w->isVisible());

    press(box);
    release(box);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
} // namespace lv
