// A recording from the desktop's frames to the finished file, against a
// desktop and a clock of the test's own: when the first frame is taken, what
// a hold does, what a desktop that gives nothing leaves behind, and the end
// of the program in the middle of a recording.
#include "capture/RecordingSession.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "support/Decoders.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <optional>
#include <vector>

namespace lv {
namespace {

constexpr int kW = 21, kH = 9; // odd, so that a row's padding shows
constexpr int kFps = 10;
constexpr std::int64_t kTickUs = 1000000 / kFps;

// Time moves only when the recording sleeps; `onSleep` lets a test act at a
// given moment (release a hold, ask for a stop).
class FakeClock final : public IRecordingClock {
public:
    std::int64_t NowUs() override { return now.load(); }
    void SleepUntilUs(std::int64_t timeUs, const std::atomic<bool>& stop) override
    {
        if (!stop.load())
            now.store(std::max(now.load(), timeUs));
        if (onSleep)
            onSleep(now.load());
    }
    std::atomic<std::int64_t> now{1000000};
    std::function<void(std::int64_t)> onSleep;
};

// Frame n is a red column at x = n (blue everywhere else), grabbed at the
// clock's time; `throwAt` makes grab n fail as a desktop that stopped giving.
struct Frames {
    FakeClock* clock = nullptr;
    std::vector<std::int64_t> grabTimes;
    int throwAt = -1;
    std::function<void(int)> whileGrabbing; // called with n during grab n
    std::int64_t grabCostUs = 0; // a huge area's grab takes its time
};

class FakeSource final : public IFrameSource {
public:
    explicit FakeSource(Frames& frames) : frames_(frames) {}
    QSize frameSize() const override { return {kW, kH}; }
    void grabInto(Bitmap& frame) override
    {
        const int n = static_cast<int>(frames_.grabTimes.size());
        if (n == frames_.throwAt)
            throw DesktopError(DesktopFailure::Refused, "gone");
        frames_.grabTimes.push_back(frames_.clock->NowUs());
        if (frames_.whileGrabbing)
            frames_.whileGrabbing(n);
        frames_.clock->now += frames_.grabCostUs;
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* row = frame.row(y);
            for (int x = 0; x < kW; ++x) {
                const bool red = x == n % kW;
                row[4 * x + 0] = red ? 0 : 0xFF;
                row[4 * x + 1] = 0;
                row[4 * x + 2] = red ? 0xFF : 0;
                row[4 * x + 3] = 0;
            }
        }
    }

private:
    Frames& frames_;
};

class FakeDesktop final : public IDesktopBackend {
public:
    explicit FakeDesktop(Frames& frames) : frames_(frames) {}
    std::optional<DesktopFailure> refuse;
    // As a desktop that asks the user which monitor to share, and nobody answers.
    bool asksUntilStopped = false;
    bool pointerAsked = false;

    QString name() const override { return QStringLiteral("fake"); }
    DesktopCapabilities capabilities() const override { return DesktopCapability::RegionByCoordinates; }
    QRect screenRect() override { return {0, 0, 100, 100}; }
    QRect primaryMonitorRect() override { return screenRect(); }
    void grab(const QRect&, std::function<void(GrabResult)> done) override { done(GrabResult{}); }
    std::unique_ptr<IFrameSource> openFrameSource(const QRect& area, bool pointer,
        const std::atomic<bool>& stop) override
    {
        while (asksUntilStopped && !stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (asksUntilStopped)
            throw DesktopError(DesktopFailure::Refused, "stopped before the answer");
        if (refuse)
            throw DesktopError(*refuse, "no frames here");
        EXPECT_EQ(area.size(), QSize(kW, kH));
        pointerAsked = pointer;
        return std::make_unique<FakeSource>(frames_);
    }
    std::optional<DesktopWindow> foregroundWindow() override { return std::nullopt; }
    DesktopWindowId windowUnderPointer() override { return 0; }
    QRect windowOuterRect(DesktopWindowId) override { return {}; }
    bool isWindowViewable(DesktopWindowId) override { return false; }
    std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName&, QKeyCombination, std::function<void()>) override
    {
        return nullptr;
    }

private:
    Frames& frames_;
};

const std::atomic<bool> never{false};

TRecordingRequest request(std::int64_t durationUs = TRecordingRequest::kUntilStoppedUs)
{
    TRecordingRequest r;
    r.area = QRect(3, 5, kW, kH);
    r.fps = kFps;
    r.pointer = false;
    r.durationUs = durationUs;
    r.encoderSlots = 64; // the fake clock outruns any encoder: a slot for every frame
    return r;
}

// The red column of each decoded picture: which grab it shows.
std::vector<int> redColumns(const test::DecodedAnimation& gif)
{
    std::vector<int> columns;
    for (const auto& picture : gif.pictures) {
        int column = -1;
        for (int x = 0; x < kW; ++x)
            if (picture.at(x, 0)[0] == 0xFF && picture.at(x, 0)[2] == 0)
                column = x;
        columns.push_back(column);
    }
    return columns;
}

// The first frame waits for the start delay and for a hold to end: our own
// window over the area must not be its picture. A hold in the middle makes
// the frames repeat the one before, with no grab.
TEST(RecordingSession, TheFirstFrameWaitsForTheHoldAndAHeldFrameRepeatsTheOneBefore)
{
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    FakeDesktop desktop(frames);
    const std::unique_ptr<IFrameSource> source = desktop.openFrameSource(request().area, false, never);
    std::atomic<bool> stop{false};
    std::atomic<bool> held{true};
    std::atomic<std::size_t> due{0};
    const std::int64_t start = clock.now.load();
    const std::int64_t releaseAt = start + 700000;
    clock.onSleep = [&](std::int64_t now) {
        if (now >= releaseAt && now < releaseAt + 3 * kTickUs)
            held = false;  // released for three ticks...
        else if (now >= releaseAt + 3 * kTickUs && now < releaseAt + 6 * kTickUs)
            held = true;   // ...held for three...
        else if (now >= releaseAt + 6 * kTickUs)
            held = false;  // ...and let go
    };
    TRecordingRequest r = request(8 * kTickUs); // from the first grab
    r.startDelayMs = 200;
    MemoryStream file;
    const TRecordingResult result = RecordArea(*source, r, file, TRecordingControls{stop, &held, &due}, clock);

    ASSERT_FALSE(frames.grabTimes.empty());
    EXPECT_GE(frames.grabTimes.front(), releaseAt) << "grabbed while our window was over the area";
    EXPECT_EQ(frames.grabTimes.size(), 5u) << "three ticks free, three held without a grab, two free";
    EXPECT_EQ(result.skipped, 0u);
    EXPECT_EQ(due.load(), result.frames);
    const auto gif = test::DecodeAnimationWithGiflib(file.data());
    // Grabs 0, 1, 2 and then 3, 4: the held ticks show grab 2 for longer.
    std::vector<int> shown = redColumns(gif);
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Our own windows, as the window reports them before and after each grab:
// a grab during which one of them moved (seen only once it is back where it
// was) is not shown, and while one covers the area no grab is made at all;
// the first frame waits until the area is clear.
TEST(RecordingSession, AFrameDuringWhichAWindowOfOursMovedOrCoveredTheAreaIsNotShown)
{
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    FakeDesktop desktop(frames);
    const std::unique_ptr<IFrameSource> source = desktop.openFrameSource(request().area, false, never);
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> due{0};
    const std::int64_t start = clock.now.load();
    // Covered for the first 300 ms and again from 700 ms to 900 ms after
    // the first grab; moved away and back during grab 1.
    std::int64_t firstGrab = -1;
    std::uint64_t stamp = 7;
    frames.whileGrabbing = [&](int n) {
        if (firstGrab < 0)
            firstGrab = clock.now.load();
        if (n == 1)
            stamp += 2;
    };
    TRecordingRequest r = request(10 * kTickUs);
    r.ownWindows = [&] {
        const std::int64_t now = clock.now.load();
        const bool covered = now < start + 300000
            || (firstGrab >= 0 && now >= firstGrab + 7 * kTickUs && now < firstGrab + 9 * kTickUs);
        return TOwnWindowsLook{!covered, stamp};
    };
    MemoryStream file;
    const TRecordingResult result = RecordArea(*source, r, file, TRecordingControls{stop, nullptr, &due}, clock);

    ASSERT_FALSE(frames.grabTimes.empty());
    EXPECT_GE(frames.grabTimes.front(), start + 300000) << "grabbed while our window was over the area";
    EXPECT_EQ(frames.grabTimes.size(), 8u) << "ten ticks, two of them covered";
    EXPECT_EQ(due.load(), result.frames);
    const auto gif = test::DecodeAnimationWithGiflib(file.data());
    // Grab 1 is gone: grab 0 lasts two ticks; grab 6 lasts over the covered ticks.
    EXPECT_EQ(redColumns(gif), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(gif.delays, (std::vector<int>{20, 10, 10, 10, 10, 30, 10}));
}

// A desktop that gives no frame at all leaves no file: there would be no
// picture of the screen in it. One that stops after giving some leaves a
// whole GIF of what it gave. Either way the reason comes back as the
// desktop's, and the window is told.
TEST(RecordingSession, ADesktopThatGivesNothingLeavesNoFileAndSaysWhy)
{
    struct Case {
        const char* what;
        std::optional<DesktopFailure> refuseToOpen;
        int throwAt;
        bool fileStays;
        DesktopFailure expected;
    };
    const Case cases[] = {
        {"a Wayland desktop", DesktopFailure::WaylandDesktop, -1, false, DesktopFailure::WaylandDesktop},
        {"the first grab refused", std::nullopt, 0, false, DesktopFailure::Refused},
        {"refused after three frames", std::nullopt, 3, true, DesktopFailure::Refused},
    };
    test::ScratchDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frames frames;
        FakeClock clock;
        frames.clock = &clock;
        frames.throwAt = c.throwAt;
        FakeDesktop desktop(frames);
        desktop.refuse = c.refuseToOpen;
        const std::string path = dir.path("r" + std::to_string(++n) + ".gif");
        std::atomic<int> ended{0};
        TRecordingSession session(path, request(), desktop, [&] { ++ended; }, &clock);
        try {
            session.Finish();
            ADD_FAILURE() << "no error";
        } catch (const DesktopError& e) {
            EXPECT_EQ(e.failure(), c.expected);
        }
        EXPECT_EQ(ended.load(), 1);
        EXPECT_EQ(std::filesystem::exists(path), c.fileStays);
        if (c.fileStays) {
            const auto gif = test::DecodeAnimationWithGiflib(test::ReadFile(path));
            EXPECT_EQ(redColumns(gif), (std::vector<int>{0, 1, 2}));
        }
    }
}

// A recording stopped while the desktop still asks the user what to share
// ends at once, as asked: no error, no frame, and no file left behind.
TEST(RecordingSession, AStopWhileTheDesktopAsksEndsItQuietlyWithoutAFile)
{
    test::ScratchDir dir;
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    FakeDesktop desktop(frames);
    desktop.asksUntilStopped = true;
    const std::string path = dir.path("asked.gif");
    std::atomic<int> ended{0};
    TRecordingSession session(path, request(), desktop, [&] { ++ended; }, &clock);
    session.Stop();
    EXPECT_NO_THROW(session.Finish());
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(session.Frames(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The session never writes over a file that is there, and asks the desktop
// for the pointer as the request says.
TEST(RecordingSession, ATakenNameIsRefusedAndThePointerIsAskedFor)
{
    test::ScratchDir dir;
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    FakeDesktop desktop(frames);
    const std::string taken = dir.path("taken.gif");
    test::WriteFile(taken, {'x'});
    EXPECT_THROW(TRecordingSession(taken, request(), desktop, {}, &clock), FileExistsError);
    EXPECT_EQ(test::ReadFile(taken), (std::vector<std::uint8_t>{'x'}));

    TRecordingRequest r = request(3 * kTickUs);
    r.pointer = true;
    TRecordingSession session(dir.path("new.gif"), r, desktop, {}, &clock);
    const TRecordingResult result = session.Finish();
    EXPECT_TRUE(desktop.pointerAsked);
    EXPECT_EQ(result.frames, 3u);
}

// Grabs slower than the rate: the window's count while it runs (frames
// taken and skipped) adds up to the ticks due, the same count the result
// gives at the end.
TEST(RecordingSession, TheRunningCountTellsTheFramesSkippedToSlowGrabs)
{
    test::ScratchDir dir;
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    frames.grabCostUs = 5 * kTickUs / 2;
    FakeDesktop desktop(frames);
    TRecordingSession session(dir.path("slow.gif"), request(20 * kTickUs), desktop, {}, &clock);
    const TRecordingResult result = session.Finish();
    EXPECT_EQ(result.frames, 20u);
    EXPECT_EQ(result.skipped, 20u - frames.grabTimes.size());
    EXPECT_EQ(frames.grabTimes.size(), 7u); // at 0, 0.3, 0.6, ... 1.8 s
    EXPECT_EQ(session.Frames(), frames.grabTimes.size());
    EXPECT_EQ(session.Skipped(), result.skipped);
}

// A full disk ends the recording with the disk named, for the window's
// message; the file keeps what was written.
TEST(RecordingSession, AFullDiskIsToldAsOne)
{
    test::SmallTmpfs disk(16 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    FakeDesktop desktop(frames);
    const std::string path = disk.path("full.gif");
    TRecordingSession session(path, request(), desktop, {}, &clock);
    EXPECT_THROW(session.Finish(), DiskFullError);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The program ends through exit() (the display went away) in the middle of a
// recording: the exit hook stops it and the file is a whole GIF.
TEST(RecordingSession, TheEndOfTheProgramFinishesTheFile)
{
    test::ScratchDir dir;
    Frames frames;
    FakeClock clock;
    frames.clock = &clock;
    FakeDesktop desktop(frames);
    std::atomic<bool> running{false};
    clock.onSleep = [&](std::int64_t) { running = frames.grabTimes.size() >= 2; };
    const std::string path = dir.path("exit.gif");
    TRecordingSession session(path, request(), desktop, {}, &clock);
    while (!running.load())
        std::this_thread::yield(); // the fake clock runs as fast as it can: this is soon
    TProcessExitHook::RunAll();
    const TRecordingResult result = session.Finish();
    EXPECT_TRUE(result.stopped);
    const auto gif = test::DecodeAnimationWithGiflib(test::ReadFile(path));
    EXPECT_GE(gif.pictures.size(), 2u);
}

} // namespace
} // namespace lv
