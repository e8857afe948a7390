/*
 * Checks how a screenshot file from the portal becomes a Bitmap of the chosen area: the file is
 * read and removed, its PNG decoded, and the area cut out at the picture's scale. The cutting
 * tests use a QImage whose colours encode each pixel's position, so a pixel of the result can be
 * traced to its source. CropToArea returns a new Bitmap, while CropInto fills one the caller has
 * already sized, which AreaPictureSize helps with. Unusable input has to end in a DesktopError,
 * and files that are refused have to stay where they are.
 */
#include "platform/portal/PortalPicture.h"

#include "desktop/DesktopFailure.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

namespace lv {
namespace {

namespace fs = std::filesystem;

// A desktop picture whose every pixel tells where it is: red its column,
// green its row, blue 0x80.
QImage positionPicture(int width, int height)
{
    // qRgb keeps 8 bits per channel, so positions are distinct only up to 256 pixels a side; the
    // largest picture here is 80 by 60.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x, y, 0x80));
    return picture;
}

// Ints rather than bytes, so that operator<< prints numbers instead of characters when a
// comparison fails.
struct Pixel {
    int blue, green, red, reserved;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "bgrx(" << p.blue << "," << p.green << "," << p.red << "," << p.reserved << ")";
}

Pixel pixelAt(const Bitmap& bitmap, int x, int y)
{
    const std::uint8_t* p = bitmap.row(y) + static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

constexpr Pixel kWhite{0xFF, 0xFF, 0xFF, 0xFF};

// The pixel expected from desktop position (x, y). Format_RGB32 holds 0xFF in the fourth byte, but
// the cut has to hold 0 there; only the white filling has 0xFF.
Pixel from(int x, int y)
{
    return {0x80, y, x, 0};
}

TEST(PortalPicture, CutsTheAreaOutOfTheDesktopAtItsScale)
{
    const struct {
        const char* name;
        QSize picture;
        QRect screen, area;
        QSize size;       // of the cut picture
        QPoint pictureAt; // where its top left pixel comes from, (-1,-1) for white
    } cases[] = {
        {"scale 1, odd area", {40, 30}, {0, 0, 40, 30}, {3, 5, 7, 9}, {7, 9}, {3, 5}},
        {"scale 2: twice the pixels", {80, 60}, {0, 0, 40, 30}, {3, 5, 7, 9}, {14, 18}, {6, 10}},
        {"a screen that does not start at 0,0", {40, 30}, {-10, 5, 40, 30}, {-7, 10, 4, 4}, {4, 4}, {3, 5}},
        {"partly off the screen: white there", {80, 60}, {0, 0, 40, 30}, {-2, 28, 5, 5}, {10, 10}, {-1, -1}},
        {"the whole screen", {80, 60}, {0, 0, 40, 30}, {0, 0, 40, 30}, {80, 60}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage desktop = positionPicture(c.picture.width(), c.picture.height());
        const Bitmap cut = CropToArea(desktop, c.screen, c.area);
        ASSERT_EQ(QSize(cut.width(), cut.height()), c.size);
        EXPECT_EQ(cut.pixelFormat(), PixelFormat::Bits32);
        EXPECT_TRUE(cut.isDeviceDependent());
        // Screen and area share one coordinate system, and the picture has scale times as many
        // pixels. In the partly-off case the scale is 80 / 40 = 2 and the origin (-2, 28) * 2 =
        // (-4, 56), so columns 0 to 3 and rows from 4 on (56 + 4 = 60, the picture's height) are
        // white.
        const int scale = c.picture.width() / c.screen.width();
        // Each pixel either the desktop's at its place, or white off the screen.
        const QPoint origin = (c.area.topLeft() - c.screen.topLeft()) * scale;
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) {
                const QPoint source = origin + QPoint(x, y);
                const Pixel want = desktop.rect().contains(source) ? from(source.x(), source.y()) : kWhite;
                ASSERT_EQ(pixelAt(cut, x, y), want) << "at " << x << "," << y;
            }
        // pictureAt is written out by hand, so this corner does not rest on the origin worked out
        // above.
        if (c.pictureAt != QPoint(-1, -1)) {
            EXPECT_EQ(pixelAt(cut, 0, 0), from(c.pictureAt.x(), c.pictureAt.y()));
        }
        // A recording's frame, used again with the last frame's bytes still
        // in it, comes out the same: white is written too.
        ASSERT_EQ(AreaPictureSize(c.picture, c.screen, c.area), c.size);
        Bitmap reused(c.size.width(), c.size.height(), PixelFormat::Bits32, true);
        // 0x5A is 90, a value no byte of the right result has: columns stay below 80, rows below
        // 60, and the rest are 0x80, 0 or 0xFF. A byte left unwritten therefore shows in the
        // comparison.
        std::memset(reused.bits(), 0x5A, reused.stride() * static_cast<std::size_t>(reused.height()));
        CropInto(desktop, c.screen, c.area, reused);
        EXPECT_EQ(std::memcmp(reused.bits(), cut.bits(), cut.stride() * static_cast<std::size_t>(cut.height())), 0);
    }
}

TEST(PortalPicture, RefusesAFrameOfAnotherSize)
{
    // The desktop's monitor changed size under a recording: its frames no
    // longer fit, and the recording ends rather than writing past them.
    const QImage desktop = positionPicture(80, 60);
    // At scale 2 the 7 by 7 area needs 14 by 14 pixels, more than this frame has.
    Bitmap frame(10, 10, PixelFormat::Bits32, true);
    EXPECT_THROW(CropInto(desktop, {0, 0, 40, 30}, {0, 0, 7, 7}, frame), DesktopError);
}

TEST(PortalPicture, RefusesAPictureThatIsNoScaleOfTheScreen)
{
    const QImage desktop = positionPicture(80, 50);
    // 80x50 over 40x30 is 2 across but no whole number down; a 100 wide screen is larger than the
    // picture; the empty QRect would mean dividing by zero.
    for (const QRect screen : {QRect(0, 0, 40, 30), QRect(0, 0, 100, 50), QRect()}) {
        try {
            CropToArea(desktop, screen, {0, 0, 4, 4});
            ADD_FAILURE() << "no failure for a screen of " << screen.width() << "x" << screen.height();
        } catch (const DesktopError& e) {
            EXPECT_EQ(e.failure(), DesktopFailure::Refused);
        }
    }
}

// QUrl escapes a '#' in the path, which would otherwise begin a fragment and cut the name short.
std::string uriOf(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}

void writeFile(const std::string& path, const std::string& content)
{
    // The temporary stream is closed at the end of the statement, so the content is in the file
    // before anyone reads it.
    std::ofstream(path, std::ios::binary) << content;
}

TEST(PortalPicture, TakesTheFileAndRemovesIt)
{
    test::ScratchDir dir;
    const std::string path = dir.path("Screenshot from now #1.png"); // a name the URI has to escape
    writeFile(path, "picture bytes");
    const QByteArray data = TakePortalFile(QString::fromStdString(uriOf(path)));
    EXPECT_EQ(data.toStdString(), "picture bytes");
    EXPECT_FALSE(fs::exists(path)) << "the portal's file was left behind";
}

TEST(PortalPicture, LeavesAloneWhatIsNotARegularFile)
{
    test::ScratchDir dir;
    const std::string target = dir.path("precious.txt");
    writeFile(target, "keep me");
    // The link leads to a readable regular file, so following it would succeed; the refusal has to
    // come from looking at the link itself.
    fs::create_symlink(target, dir.path("link.png"));
    fs::create_directory(dir.path("folder.png"));
    const struct {
        const char* name;
        std::string uri;
    } cases[] = {
        {"a symbolic link", uriOf(dir.path("link.png"))},
        {"a folder", uriOf(dir.path("folder.png"))},
        {"no file at all", uriOf(dir.path("missing.png"))},
        {"a device", uriOf("/dev/null")},
        {"not a local file", "https://example.org/shot.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TakePortalFile(QString::fromStdString(c.uri));
            ADD_FAILURE() << "no failure";
        } catch (const DesktopError& e) {
            EXPECT_EQ(e.failure(), DesktopFailure::Refused);
        }
    }
    EXPECT_TRUE(fs::is_symlink(dir.path("link.png")));
    EXPECT_TRUE(fs::is_directory(dir.path("folder.png")));
    EXPECT_TRUE(fs::exists("/dev/null"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST(PortalPicture, DecodesAPngAndRefusesWhatIsNone)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(positionPicture(5, 3).convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"));
    const QImage decoded = DecodePortalPicture(png);
    ASSERT_EQ(decoded.size(), QSize(5, 3));
    EXPECT_EQ(decoded.pixel(4, 2), qRgb(4, 2, 0x80));
    const Bitmap cut = CropToArea(decoded, {0, 0, 5, 3}, {4, 2, 1, 1});
    EXPECT_EQ(pixelAt(cut, 0, 0), from(4, 2));

    try {
        // A whole 8-byte PNG signature with no valid chunk after it: looking at the signature
        // alone would accept this.
        DecodePortalPicture(QByteArray("\x89PNG\r\n\x1a\n truncated", 19));
        ADD_FAILURE() << "no failure";
    } catch (const DesktopError& e) {
        EXPECT_EQ(e.failure(), DesktopFailure::Refused);
    }
}

} // namespace
} // namespace lv
