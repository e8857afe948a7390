/*
 * Feeds hand-written PPM bytes to ParsePpm and checks both outcomes: a parsed picture that
 * CopyPpmInto places in a larger white bitmap, and a DesktopError whose text names what was wrong.
 * The white background shows which bytes the copy touched.
 */
#include "platform/wlroots/PpmPicture.h"

#include "desktop/DesktopFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lv {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(PpmPicture, ReadsPixelsAsBlueGreenRedZeroAtTheirPlace)
{
    // A comment and odd whitespace in the header, as the format allows.
    const auto file = bytes(std::string("P6\n# grim\n2  1\t255\n") + "\x10\x20\x30" + "\x40\x50\x60");
    const PpmPicture picture = ParsePpm(file);
    ASSERT_EQ(picture.size, QSize(2, 1));

    Bitmap target(4, 3, PixelFormat::Bits32, true); // starts white
    CopyPpmInto(picture, target, QPoint(1, 2));
    // Sixteen bytes are the four pixels of row 2. The picture starts at x 1, so bytes 4 to 11 are
    // its own: red, green, blue 10 20 30 becomes 30 20 10 00, and the white on both sides must
    // survive.
    const std::vector<std::uint8_t> row(target.row(2), target.row(2) + 16);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0,
                       0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(target.row(1)[4], 0xFF) << "rows above the picture stay as they were";
}

TEST(PpmPicture, RefusesWhatIsNotAWholeEightBitP6)
{
    // Each row breaks one rule. The 16-bit one brings all six bytes its single pixel needs, so its
    // level count, not its length, is what gets it refused.
    const struct {
        const char* name;
        std::string file;
        const char* detail;
    } cases[] = {
        {"empty", "", "empty"},
        {"plain PPM", "P3\n1 1\n255\n0 0 0\n", "P6"},
        {"no height", "P6\n1 \n", "no height"},
        {"16-bit samples", "P6\n1 1\n65535\n\x01\x02\x03\x04\x05\x06", "65535 levels"},
        {"cut short", std::string("P6\n2 2\n255\n") + std::string(11, '\x01'), "ends after 11 of 12 bytes of 2x2"},
        {"huge size", "P6\n99999999999 1\n255\n", "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParsePpm(bytes(c.file));
            ADD_FAILURE() << "accepted";
        } catch (const DesktopError& e) {
            EXPECT_EQ(e.failure(), DesktopFailure::Refused);
            EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace lv
