// The wlroots backend where the compositor is missing, mute or hangs up: a
// DesktopError that says so, soon, never a wait without end.
#include "platform/wlroots/WaylandConnection.h"
#include "platform/wlroots/WlrootsDesktop.h"

#include "desktop/DesktopFailure.h"
#include "support/Environment.h"
#include "support/TempDir.h"

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace lv {
namespace {

using namespace std::chrono_literals;

// A socket where a compositor would be, which takes connections and then
// says nothing, or hangs up on each at once.
class FakeCompositor {
public:
    // display_ is built from dir_, so dir_ has to stay declared before it: members are initialised
    // in the order of their declaration.
    explicit FakeCompositor(bool hangUp) : display_("WAYLAND_DISPLAY", dir_.path("wayland-test"))
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = dir_.path("wayland-test");
        // The address was zeroed and one byte is held back, so the path stays null-terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // Listening is enough for the mute case. The kernel completes a client's connect from the
        // queue without an accept, so the client gets its connection and then waits for an answer.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 4) != 0)
            throw std::runtime_error("cannot listen on " + path);
        // Started last, once the socket listens, since the thread uses fd_ at once. Its loop ends
        // when accept returns an error, which the destructor brings about.
        if (hangUp)
            hangingUp_ = std::thread([this] {
                int client;
                while ((client = accept(fd_, nullptr, nullptr)) >= 0)
                    close(client);
            });
    }
    ~FakeCompositor()
    {
        // Wakes an accept that is blocked in the thread. Closing the descriptor alone need not do
        // that, and the join below could then wait for ever.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (hangingUp_.joinable())
            hangingUp_.join();
    }

private:
    test::ScratchDir dir_;
    test::ScopedEnv display_; // an absolute path: libwayland takes it as the socket
    int fd_ = -1;
    std::thread hangingUp_;
};

TEST(WaylandConnection, AMuteCompositorIsARefusalAfterTheBound)
{
    // Has to exist before the connection is made, because it points WAYLAND_DISPLAY at its socket.
    const FakeCompositor mute(false);
    const auto start = std::chrono::steady_clock::now();
    try {
        // The constructor itself does the waiting: the object is not used afterwards, so the error
        // must come from here.
        WaylandConnection connection(300ms);
        ADD_FAILURE() << "connected to a compositor that never answered";
    } catch (const DesktopError& e) {
        EXPECT_EQ(e.failure(), DesktopFailure::Refused);
        EXPECT_NE(std::string(e.what()).find("no answer within 300 ms"), std::string::npos) << e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // Both ends matter: less than 300 ms would mean it gave up early, 5 s or more that the limit
    // did not hold.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s) << "the bound was not kept";
}

TEST(WaylandConnection, NoCompositorOrOneThatHangsUpIsAFailureThatSaysWhy)
{
    const struct {
        const char* name;
        bool fake;
        // Goes to ScopedEnv, where nullopt leaves the variable unset. The "hangs up" row does not
        // use it, since FakeCompositor sets the variable itself.
        std::optional<std::string> display;
        DesktopFailure failure;
        const char* detail;
    } cases[] = {
        {"WAYLAND_DISPLAY unset", false, std::nullopt, DesktopFailure::NoDesktop, "WAYLAND_DISPLAY is not set"},
        {"no socket", false, "/nonexistent/wayland-9", DesktopFailure::NoDesktop, "cannot reach the Wayland compositor"},
        {"hangs up", true, std::nullopt, DesktopFailure::Refused, "the Wayland connection failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Optionals, so that each case makes just one of the two; both would set WAYLAND_DISPLAY.
        // They are declared outside the try block to outlive the connection.
        std::optional<FakeCompositor> hangingUp;
        std::optional<test::ScopedEnv> display;
        if (c.fake)
            hangingUp.emplace(true);
        else
            display.emplace("WAYLAND_DISPLAY", c.display);
        try {
            WaylandConnection connection(2s);
            ADD_FAILURE() << "connected";
        } catch (const DesktopError& e) {
            EXPECT_EQ(e.failure(), c.failure);
            EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
        }
    }
}

TEST(WaylandConnection, TheBackendPassesTheFailureOnAndTellsNoScreen)
{
    // Both variables are set before the desktop is made, so it meets the same surroundings whether
    // it reads them on construction or on first use.
    const test::ScopedEnv noSway("SWAYSOCK", std::nullopt);
    const test::ScopedEnv display("WAYLAND_DISPLAY", "/nonexistent/wayland-9");
    TWlrootsDesktop desktop;
    EXPECT_FALSE(desktop.can(DesktopCapability::ActiveWindow)) << "without sway's IPC";
    EXPECT_TRUE(desktop.can(DesktopCapability::PointerInFrames));
    // Questions about the screen answer with an empty rectangle where the grab and the frame
    // source below throw for the same unreachable compositor.
    EXPECT_TRUE(desktop.screenRect().isEmpty());
    EXPECT_TRUE(desktop.primaryMonitorRect().isEmpty());
    EXPECT_THROW(GrabAndWait(desktop, QRect(0, 0, 4, 2)), DesktopError);
    const std::atomic<bool> never{false};
    EXPECT_THROW(desktop.openFrameSource(QRect(0, 0, 4, 2), false, never), DesktopError);
    EXPECT_TRUE(GrabAndWait(desktop, QRect()).empty()) << "an empty area asks nothing of the compositor";
}

} // namespace
} // namespace lv
