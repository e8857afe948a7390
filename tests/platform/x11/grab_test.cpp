#include "platform/x11/ScreenGrab.h"

#include "platform/Errors.h"
#include "support/qt/Process.h"
#include "support/qt/Wait.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>

namespace {

using lv::Bitmap;
using lv::PixelFormat;

// Eight colours that every true-colour depth holds exactly.
constexpr QRgb kColours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 0),
    qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 255)};

// Asymmetric in x and y; neighbours in a row differ, red stands beside blue.
QRgb patternAt(int x, int y)
{
    return kColours[(x * 7 + y * 3 + x * y / 5) % 8];
}

// An override-redirect window showing the pattern, placed exactly where we say.
class PatternWindow : public QRasterWindow {
public:
    explicit PatternWindow(const QRect& rect)
    {
        setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(rect);
        image_ = QImage(rect.size(), QImage::Format_RGB32);
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x)
                image_.setPixel(x, y, patternAt(x, y));
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

// The colour of a pixel of a captured bitmap, read by the book of each format.
QRgb pixelOf(const Bitmap& b, int x, int y)
{
    const std::uint8_t* row = b.row(y);
    switch (b.pixelFormat()) {
    case PixelFormat::Bits32:
        return qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    case PixelFormat::Bits16: {
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        return qRgb(int((v >> 11) * 255 / 31), int(((v >> 5) & 63) * 255 / 63), int((v & 31) * 255 / 31));
    }
    default:
        ADD_FAILURE() << "unexpected format";
        return 0;
    }
}

// Counts pixels of `grab` (taken of `where`) that differ from the pattern at `origin`.
int patternMismatches(const Bitmap& grab, const QRect& where, const QPoint& origin)
{
    int bad = 0;
    for (int y = 0; y < where.height(); ++y)
        for (int x = 0; x < where.width(); ++x)
            if (pixelOf(grab, x, y) != patternAt(where.x() + x - origin.x(), where.y() + y - origin.y()))
                ++bad;
    return bad;
}

// Grabs `rect` until it shows the pattern window at `window` (painting takes a moment).
Bitmap grabPattern(const QRect& window, const QRect& rect)
{
    Bitmap grab;
    lv::test::WaitUntil([&] {
        grab = lv::GrabScreen(rect);
        return patternMismatches(grab, rect & window, window.topLeft()) == 0;
    });
    return grab;
}

void expectPatternGrab(PixelFormat expected)
{
    const QRect where(101, 57, 37, 23);
    PatternWindow window(where);
    const Bitmap grab = grabPattern(where, where);
    EXPECT_EQ(grab.pixelFormat(), expected);
    EXPECT_TRUE(grab.isDeviceDependent());
    ASSERT_EQ(grab.width(), 37);
    ASSERT_EQ(grab.height(), 23);
    EXPECT_EQ(patternMismatches(grab, where, where.topLeft()), 0);
    if (expected == PixelFormat::Bits32) {
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                ASSERT_EQ(grab.row(y)[4 * x + 3], 0) << "unused byte at " << x << "," << y;
    }
    if (expected == PixelFormat::Bits16) {
        // The display's own words: red f800, blue 001f.
        for (int x = 0; x < grab.width(); ++x) {
            const unsigned word = grab.row(0)[2 * x] | (grab.row(0)[2 * x + 1] << 8);
            if (patternAt(x, 0) == qRgb(255, 0, 0)) {
                EXPECT_EQ(word, 0xF800u);
            }
            if (patternAt(x, 0) == qRgb(0, 0, 255)) {
                EXPECT_EQ(word, 0x001Fu);
            }
        }
    }
}

TEST(ScreenGrab, CopiesThePixelsOfAWindowExactly)
{
    expectPatternGrab(PixelFormat::Bits32);
}

TEST(Depth16ScreenGrab, KeepsTheDisplaysFiveSixFivePixels)
{
    expectPatternGrab(PixelFormat::Bits16);
}

// Sets or clears LV_GRAB_WITHOUT_SHM for the life of the object.
class GrabWithoutSharedMemory {
public:
    explicit GrabWithoutSharedMemory(bool on)
    {
        if (on)
            qputenv("LV_GRAB_WITHOUT_SHM", "1");
        else
            qunsetenv("LV_GRAB_WITHOUT_SHM");
    }
    ~GrabWithoutSharedMemory() { qunsetenv("LV_GRAB_WITHOUT_SHM"); }
    GrabWithoutSharedMemory(const GrabWithoutSharedMemory&) = delete;
    GrabWithoutSharedMemory& operator=(const GrabWithoutSharedMemory&) = delete;
};

// A window taller than several bands of the grab (half a megabyte each), at
// an odd place and width; the grab must be the pattern, and a grab reaching
// past its edges the same bytes inside them.
Bitmap grabLargePattern()
{
    const QRect where(13, 7, 701, 523);
    PatternWindow window(where);
    const Bitmap grab = grabPattern(where, where);
    EXPECT_EQ(patternMismatches(grab, where, where.topLeft()), 0);
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (grab.row(y)[4 * x + 3] != 0) {
                ADD_FAILURE() << "unused byte at " << x << "," << y;
                return grab;
            }
    return grab;
}

TEST(ScreenGrab, SharedMemoryAndTheCoreRequestGiveTheSameBytes)
{
    Bitmap shared, core;
    {
        const GrabWithoutSharedMemory setting(false);
        EXPECT_TRUE(lv::GrabsThroughSharedMemory()) << "Xvfb on this machine offers MIT-SHM";
        shared = grabLargePattern();
    }
    {
        const GrabWithoutSharedMemory setting(true);
        EXPECT_FALSE(lv::GrabsThroughSharedMemory());
        core = grabLargePattern();
    }
    ASSERT_EQ(shared.byteSize(), core.byteSize());
    EXPECT_EQ(std::memcmp(shared.bits(), core.bits(), shared.byteSize()), 0);
    EXPECT_TRUE(lv::GrabsThroughSharedMemory()) << "the setting is read at each grab";
}

TEST(NoShmScreenGrab, ServerWithoutSharedMemoryIsReadThroughTheConnection)
{
    EXPECT_FALSE(lv::GrabsThroughSharedMemory());
    grabLargePattern();
    expectPatternGrab(PixelFormat::Bits32);
}

bool isWhite(const Bitmap& b, int x, int y)
{
    const std::uint8_t* p = b.row(y) + 4 * x;
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
}

// Off-screen parts stay white; the on-screen part is what the screen shows there.
TEST(ScreenGrab, PartsOffTheScreenStayWhite)
{
    const QRect screen = lv::ScreenRect();
    const QRect topLeft(0, 0, 37, 23);
    const QRect bottomRight(screen.right() - 36, screen.bottom() - 22, 37, 23);
    PatternWindow a(topLeft);
    PatternWindow b(bottomRight);
    grabPattern(topLeft, topLeft);
    grabPattern(bottomRight, bottomRight);

    struct Case {
        QRect rect;
        QRect window;
    };
    const Case cases[] = {
        {QRect(-5, -4, 21, 11), topLeft},
        {QRect(-40, 3, 45, 7), topLeft},
        {QRect(screen.right() - 10, screen.bottom() - 6, 31, 19), bottomRight},
        {QRect(-60, -60, 15, 9), topLeft},
        {QRect(screen.width() + 3, 10, 9, 9), bottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rect));
        const Bitmap grab = lv::GrabScreen(c.rect);
        ASSERT_EQ(grab.width(), c.rect.width());
        ASSERT_EQ(grab.height(), c.rect.height());
        EXPECT_EQ(grab.pixelFormat(), PixelFormat::Bits32);
        int wrong = 0;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                const QPoint root = c.rect.topLeft() + QPoint(x, y);
                if (!screen.contains(root))
                    wrong += isWhite(grab, x, y) ? 0 : 1;
                else if (pixelOf(grab, x, y) != patternAt(root.x() - c.window.x(), root.y() - c.window.y()))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A recording grabs into frames it keeps, each still holding an older
// picture: every pixel must be written, from the screen (widened to 32 bits
// on a display of fewer) or white off it, through the application's
// connection and through a connection of the grab's own alike.
void expectGrabIntoKeptFrames()
{
    const QRect screen = lv::ScreenRect();
    const QRect corner(0, 0, 37, 23);
    const QRect farCorner(screen.right() - 36, screen.bottom() - 22, 37, 23);
    const QRect large(60, 40, 701, 523); // several bands of the grab
    PatternWindow a(corner), b(farCorner), c(large);
    for (const QRect& w : {corner, farCorner, large})
        grabPattern(w, w);

    struct Case {
        QRect rect;
        QRect window; // holds the rectangle's on-screen part
    };
    const Case cases[] = {
        {large, large},
        {QRect(61, 43, 699, 517), large},
        {QRect(-5, -4, 21, 11), corner},
        {QRect(screen.right() - 10, screen.bottom() - 6, 31, 19), farCorner},
        {QRect(-60, -60, 15, 9), corner},
    };
    lv::ScreenGrabConnection own;
    const std::function<void(const QRect&, Bitmap&)> grabbers[] = {
        [](const QRect& r, Bitmap& f) { lv::GrabScreenInto(r, f); },
        [&own](const QRect& r, Bitmap& f) { own.GrabInto(r, f); },
    };
    for (std::size_t g = 0; g < std::size(grabbers); ++g) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "grabber " << g << " " << testing::PrintToString(k.rect));
            Bitmap frame(k.rect.width(), k.rect.height(), PixelFormat::Bits32);
            std::memset(frame.bits(), 0x5A, frame.byteSize());
            grabbers[g](k.rect, frame);
            ASSERT_EQ(frame.pixelFormat(), PixelFormat::Bits32);
            int wrong = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    const QPoint root = k.rect.topLeft() + QPoint(x, y);
                    if (!screen.contains(root))
                        wrong += isWhite(frame, x, y) ? 0 : 1;
                    else if (pixelOf(frame, x, y) != patternAt(root.x() - k.window.x(), root.y() - k.window.y()))
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
        // The frame is written whole, so it must be just the area's size.
        for (Bitmap frame : {Bitmap(38, 23, PixelFormat::Bits32), Bitmap(37, 22, PixelFormat::Bits32),
                 Bitmap(37, 23, PixelFormat::Bits24)})
            EXPECT_THROW(grabbers[g](corner, frame), lv::InvalidGraphicOperation);
    }
}

TEST(ScreenGrab, GrabIntoAKeptFrameWritesEveryPixel)
{
    expectGrabIntoKeptFrames();
}

TEST(Depth16ScreenGrab, GrabIntoAKeptFrameWidensEveryPixel)
{
    expectGrabIntoKeptFrames();
}

TEST(ScreenGrab, EmptyRectangleGivesEmptyBitmap)
{
    for (const QRect& r : {QRect(), QRect(10, 10, 0, 5), QRect(10, 10, 5, 0), QRect(QPoint(20, 20), QPoint(10, 10))}) {
        const Bitmap grab = lv::GrabScreen(r);
        EXPECT_TRUE(grab.empty()) << testing::PrintToString(r);
        EXPECT_EQ(grab.byteSize(), 0u);
    }
}

TEST(ScreenGrab, ScreenRectIsTheWholeRoot)
{
    EXPECT_EQ(lv::ScreenRect(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(lv::ScreenRect().topLeft(), QPoint(0, 0));
    const Bitmap whole = lv::GrabScreen(lv::ScreenRect());
    EXPECT_EQ(whole.width(), lv::ScreenRect().width());
    EXPECT_EQ(whole.height(), lv::ScreenRect().height());
}

// RandR monitors made with xrandr while this test keeps the server from
// resetting; the primary one is marked with a star.
TEST(ScreenGrab, PrimaryMonitorIsTheOneMarkedPrimary)
{
    const QRect root = lv::ScreenRect();
    EXPECT_EQ(lv::PrimaryMonitorRect(), root); // Xvfb's own monitor covers the screen
    auto xrandr = [](const QStringList& args) { return lv::test::RunProgram(QStringLiteral("xrandr"), args).exitCode == 0; };
    struct Monitor {
        const char* name;
        QRect rect;
    };
    // Sizes in millimetres do not matter here.
    const Monitor monitors[] = {{"left", {0, 0, 500, 400}}, {"*right", {500, 100, 700, 600}}};
    for (const Monitor& m : monitors) {
        const QRect& r = m.rect;
        ASSERT_TRUE(xrandr({QStringLiteral("--setmonitor"), QString::fromLatin1(m.name),
            QStringLiteral("%1/100x%2/100+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
            QStringLiteral("none")}));
    }
    EXPECT_EQ(lv::PrimaryMonitorRect(), QRect(500, 100, 700, 600));
    EXPECT_EQ(lv::ScreenRect(), root);
    ASSERT_TRUE(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("right")}));
    EXPECT_EQ(lv::PrimaryMonitorRect(), QRect(0, 0, 500, 400)); // none primary: the first
    ASSERT_TRUE(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("left")}));
}

} // namespace
