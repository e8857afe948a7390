#include "app/GifRecording.h"

#include "gif/GIFRecordingEncoder.h"
#include "platform/Stream.h"
#include "platform/x11/PointerImage.h"
#include "platform/x11/ScreenGrab.h"

#include <limits>
#include <optional>
#include <utility>

namespace lv {

namespace {

// A recording lasts until it is stopped; the loop wants an end all the same.
constexpr std::int64_t kUntilStoppedUs = std::numeric_limits<std::int64_t>::max() / 4;
// How often a recording that waits for our own windows to go looks again.
constexpr std::int64_t kHeldPollUs = 20000;

} // namespace

TGifRecording::TGifRecording(const std::string& path, const Options& options, std::function<void()> ended)
    : file_(std::make_unique<FileStream>(path, FileCreation::NewOnly)), ended_(std::move(ended)),
      area_(options.area), thread_([this, options] { Run(options); })
{
}

TGifRecording::~TGifRecording()
{
    StopAndWait();
}

void TGifRecording::StopAndWait()
{
    Stop();
    // exit() may come from the recording's own thread (Xlib ends the process
    // on a lost connection): that thread cannot wait for itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

TRecordingResult TGifRecording::Finish()
{
    if (thread_.joinable())
        thread_.join();
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return result_;
}

void TGifRecording::Run(Options options)
{
    try {
        ScreenGrabConnection screen;
        std::optional<PointerImage> pointer;
        if (options.pointer)
            pointer.emplace();
        bool grabbedOne = false;
        const auto grab = [&](Bitmap& frame) {
            // Held: the frame before again, which the loop repeats from its slot.
            const bool repeat = held_.load() && grabbedOne;
            if (!repeat) {
                screen.GrabInto(options.area, frame);
                if (pointer)
                    pointer->DrawInto(frame, options.area);
                grabbedOne = true;
            }
            ++frames_;
            return !repeat;
        };
        gif::TGIFRecordingEncoder encoder(*file_, options.area.width(), options.area.height());
        TSteadyRecordingClock clock;
        clock.SleepUntilUs(clock.NowUs() + std::int64_t{options.startDelayMs} * 1000, stop_);
        // A held frame repeats the one before, and the first has none before
        // it: while a window of ours covers the area, the recording has not
        // begun yet.
        while (held_.load() && !stop_.load())
            clock.SleepUntilUs(clock.NowUs() + kHeldPollUs, stop_);
        result_ = RecordFrames(grab, encoder, options.fps, kUntilStoppedUs, stop_, clock);
    } catch (...) {
        error_ = std::current_exception();
    }
    file_.reset(); // closed before anyone is told
    if (ended_)
        ended_();
}

} // namespace lv
