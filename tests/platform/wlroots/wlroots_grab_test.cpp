// Grabs of TWlrootsDesktop through a stand-in grim on PATH, outside sway (no
// SWAYSOCK: the outputs and their scale are unknown).
#include "platform/wlroots/WlrootsDesktop.h"

#include "support/Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lv {
namespace {

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::string& path)
{
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

std::string ppm(int width, int height, std::size_t bytes)
{
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + std::string(bytes, '\x20');
}

// A grim that writes what the test put beside it, notes its arguments one a
// line, and exits with the status asked for. Its folder is all of PATH (the
// real grim must not be found), so it names the programs it runs in full.
class StandInGrim {
public:
    StandInGrim()
        : path_("PATH", dir_.dir().string()), sway_("SWAYSOCK", std::nullopt)
    {
        const std::string script = dir_.path("grim");
        writeFile(script, "#!/bin/sh\nd='" + dir_.dir().string() + "'\nprintf '%s\\n' \"$@\" > \"$d/args\"\n"
                "/bin/cat \"$d/out\"; /bin/cat \"$d/err\" >&2; exit \"$(/bin/cat \"$d/status\")\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    void answer(const std::string& out, const std::string& err, int status)
    {
        writeFile(dir_.path("out"), out);
        writeFile(dir_.path("err"), err);
        writeFile(dir_.path("status"), std::to_string(status));
    }
    std::string arguments() const { return readFile(dir_.path("args")); }
    void remove() { std::filesystem::remove(dir_.path("grim")); }

private:
    test::ScratchDir dir_;
    test::ScopedEnv path_;
    test::ScopedEnv sway_;
};

TEST(WlrootsGrab, AsksGrimForTheAreaAndTakesItsPictureAtItsScale)
{
    StandInGrim grim;
    grim.answer(ppm(8, 4, 8 * 4 * 3), "", 0);
    TWlrootsDesktop desktop;
    const Bitmap picture = GrabAndWait(desktop, QRect(-5, 7, 4, 2));
    // Unknown outputs: a picture twice the area's size is that of an output at scale 2.
    EXPECT_EQ(picture.width(), 8);
    EXPECT_EQ(picture.height(), 4);
    EXPECT_EQ(picture.pixelFormat(), PixelFormat::Bits32);
    EXPECT_EQ(picture.row(3)[7 * 4], 0x20);
    // One argument for the geometry, space included: no shell splits it.
    EXPECT_EQ(grim.arguments(), "-g\n-5,7 4x2\n-t\nppm\n-\n");
    EXPECT_FALSE(desktop.can(DesktopCapability::ActiveWindow)) << "without sway's IPC";
    EXPECT_TRUE(desktop.screenRect().isEmpty());
}

TEST(WlrootsGrab, AnyFailureOfGrimIsARefusalThatSaysWhy)
{
    const struct {
        const char* name;
        std::string out;
        std::string err;
        int status;
        const char* detail;
    } cases[] = {
        {"grim fails", "", "compositor doesn't support wlr-screencopy-unstable-v1\n", 1,
            "grim could not read the screen: compositor doesn't support wlr-screencopy-unstable-v1"},
        {"grim fails silently", ppm(4, 2, 24), "", 3, "it ended with status 3"},
        {"picture cut short", ppm(4, 2, 10), "", 0, "ends after 10 of 24 bytes"},
        {"picture of another shape", ppm(8, 2, 48), "", 0, "8x2 pixels, not the 4x2 asked for"},
        {"picture smaller than the area", ppm(2, 1, 6), "", 0, "2x1 pixels, not the 4x2"},
    };
    StandInGrim grim;
    TWlrootsDesktop desktop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grim.answer(c.out, c.err, c.status);
        try {
            GrabAndWait(desktop, QRect(0, 0, 4, 2));
            ADD_FAILURE() << "a picture was delivered";
        } catch (const DesktopError& e) {
            EXPECT_EQ(e.failure(), DesktopFailure::Refused);
            EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
        }
    }

    grim.remove();
    for (const bool frames : {false, true}) {
        SCOPED_TRACE(frames ? "frames" : "grab");
        try {
            if (frames)
                desktop.openFrameSource(QRect(0, 0, 4, 2), false);
            else
                GrabAndWait(desktop, QRect(0, 0, 4, 2));
            ADD_FAILURE() << "no grim, yet no refusal";
        } catch (const DesktopError& e) {
            EXPECT_NE(std::string(e.what()).find("grim is not installed"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace lv
