#include "capture/RecordingSession.h"

#include "gif/GIFAnimationWriter.h"
#include "platform/Errors.h"
#include "platform/RecordingEncoder.h"
#include "platform/Stream.h"
#include "webp/WebPAnimationWriter.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace lv {

namespace {

// How often a recording that waits for our own windows to go looks again.
constexpr std::int64_t kHeldPollUs = 20000;
// A GIF's logical screen and frames are 16 bits a side.
constexpr int kMaxGifSide = 0xFFFF;

int MaxSide(RecordingFormat format)
{
    return format == RecordingFormat::WebP ? webp::TWebPAnimationWriter::kMaxSide : kMaxGifSide;
}

std::unique_ptr<IAnimationWriter> MakeWriter(const TRecordingRequest& request, Stream& target, QSize size)
{
    if (request.format == RecordingFormat::WebP)
        return std::make_unique<webp::TWebPAnimationWriter>(target, size.width(), size.height(),
            request.quality == gif::TGIFQuality::Exact ? webp::TWebPCompression::Lossless
                                                       : webp::TWebPCompression::Lossy);
    return std::make_unique<gif::TGIFAnimationWriter>(target, size.width(), size.height(), request.quality);
}

} // namespace

bool IsRecordableArea(const QRect& area, RecordingFormat format)
{
    const int most = MaxSide(format);
    return area.width() > 0 && area.height() > 0 && area.width() <= most && area.height() <= most;
}

TRecordingResult RecordArea(IFrameSource& source, const TRecordingRequest& request, Stream& target,
    const TRecordingControls& controls, IRecordingClock& clock)
{
    const auto held = [&controls] { return controls.held != nullptr && controls.held->load(); };
    // The stamp of a clear area, or nothing while something of ours covers it.
    const auto look = [&]() -> std::optional<std::uint64_t> {
        if (held())
            return std::nullopt;
        if (!request.ownWindows)
            return 0;
        const TOwnWindowsLook seen = request.ownWindows();
        return seen.clear ? std::optional<std::uint64_t>(seen.stamp) : std::nullopt;
    };
    bool keptOne = false;
    const auto grabOnce = [&](Bitmap& frame) {
        // A GIF needs a frame: one stopped before any could be kept takes
        // the screen as it is.
        const bool mustKeep = !keptOne && controls.stop.load();
        const std::optional<std::uint64_t> before = look();
        if (!before && !mustKeep)
            return keptOne ? GrabOutcome::Repeat : GrabOutcome::Spoilt; // the slot untouched
        source.grabInto(frame);
        if (!mustKeep && look() != before)
            return GrabOutcome::Spoilt;
        keptOne = true;
        return GrabOutcome::Fresh;
    };
    const GrabFunction grab = [&](Bitmap& frame) {
        const GrabOutcome got = grabOnce(frame);
        if (controls.frames != nullptr)
            ++*controls.frames;
        return got;
    };
    // The desktop's pixels, which a scaled output makes more than the area's units.
    const QSize size = source.frameSize();
    if (!IsRecordableArea(QRect(QPoint(0, 0), size), request.format))
        throw InvalidGraphicOperation(std::string("the recorded area is too large for a ")
            + (request.format == RecordingFormat::WebP ? "WebP" : "GIF") + " frame at this desktop's scale");
    TRecordingEncoder encoder(MakeWriter(request, target, size), request.encoderSlots);
    clock.SleepUntilUs(clock.NowUs() + std::int64_t{request.startDelayMs} * 1000, controls.stop);
    // A held frame repeats the one before, and the first has none before it:
    // while a window of ours covers the area, the recording has not begun yet.
    while (!look() && !controls.stop.load())
        clock.SleepUntilUs(clock.NowUs() + kHeldPollUs, controls.stop);
    return RecordFrames(grab, encoder, request.fps, request.durationUs, controls.stop, clock, controls.skipped);
}

TRecordingSession::TRecordingSession(const std::string& path, const TRecordingRequest& request,
    IDesktopBackend& desktop, std::function<void()> ended, IRecordingClock* clock)
    : path_(path), file_(std::make_unique<FileStream>(path, FileCreation::NewOnly)), desktop_(desktop), ended_(std::move(ended)),
      ownClock_(clock == nullptr ? std::make_unique<TSteadyRecordingClock>() : nullptr),
      clock_(clock == nullptr ? *ownClock_ : *clock), area_(request.area), held_(request.startHeld),
      thread_([this, request] { Run(request); })
{
}

TRecordingSession::~TRecordingSession()
{
    StopAndWait();
}

void TRecordingSession::StopAndWait()
{
    Stop();
    // exit() may come from the recording's own thread (Xlib ends the process
    // on a lost connection): that thread cannot wait for itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

TRecordingResult TRecordingSession::Finish()
{
    if (thread_.joinable())
        thread_.join();
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return result_;
}

void TRecordingSession::Run(TRecordingRequest request)
{
    try {
        const std::unique_ptr<IFrameSource> source = desktop_.openFrameSource(request.area, request.pointer, stop_);
        result_ = RecordArea(*source, request, *file_, TRecordingControls{stop_, &held_, &frames_, &skipped_}, clock_);
    } catch (const StreamError&) {
        // The encoder only knows that a write fell short; the file knows why.
        error_ = file_->outOfSpace() ? std::make_exception_ptr(DiskFullError()) : std::current_exception();
    } catch (...) {
        // Stopped before it began (while the desktop asked the user which
        // monitor to share): what the user asked for, not a failure.
        if (!stop_.load() || frames_.load() > 0)
            error_ = std::current_exception();
    }
    file_.reset(); // closed before anyone is told
    // A recording without a frame leaves no file behind: it would hold no
    // picture of the screen.
    if (frames_.load() == 0)
        std::remove(path_.c_str());
    if (ended_)
        ended_();
}

} // namespace lv
