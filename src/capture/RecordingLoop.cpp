#include "capture/RecordingLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace lv {

std::int64_t TSteadyRecordingClock::NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TSteadyRecordingClock::SleepUntilUs(std::int64_t timeUs, const std::atomic<bool>& stop)
{
    // A stop (Ctrl+C) should not wait for the tick: sleep in short steps.
    constexpr std::int64_t kStepUs = 10000;
    for (std::int64_t now = NowUs(); now < timeUs && !stop.load(); now = NowUs())
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(kStepUs, timeUs - now)));
}

TRecordingResult RecordFrames(const GrabFunction& grab, TRecordingEncoder& encoder, int fps,
    std::int64_t durationUs, const std::atomic<bool>& stop, IRecordingClock& clock,
    std::atomic<std::size_t>* skippedSoFar)
{
    TRecordingResult result;
    const std::int64_t periodUs = 1000000 / std::max(fps, 1);
    const std::int64_t startUs = clock.NowUs();
    const std::int64_t endUs = startUs + durationUs;
    // The ticks before the end: the last one may fall short of a period.
    const std::int64_t ticksDue = (durationUs + periodUs - 1) / periodUs;
    const auto skip = [&](std::size_t count, bool late) {
        result.frames += count;
        result.skipped += count;
        if (late)
            result.late += count;
        if (skippedSoFar != nullptr)
            *skippedSoFar += count;
    };
    std::int64_t tick = 0;
    bool queuedAny = false;
    try {
        for (;;) {
            const std::int64_t dueUs = startUs + tick * periodUs;
            if (dueUs >= endUs)
                break;
            clock.SleepUntilUs(dueUs, stop);
            // A GIF needs a frame: a stop that came before the first grab still gets one.
            if (stop.load() && queuedAny) {
                result.stopped = true;
                break;
            }
            if (TFrameLoan slot = encoder.Lend()) {
                ++result.frames;
                const std::int64_t grabbedAtUs = clock.NowUs();
                // Nothing changed: the slot that still holds the frame
                // before goes again as it is, as a copy of it would.
                const GrabOutcome got = grab(slot.Frame());
                if (got == GrabOutcome::Fresh || (got == GrabOutcome::Repeat && slot.HoldsNewest())) {
                    encoder.Queue(std::move(slot), grabbedAtUs - startUs);
                    queuedAny = true;
                }
            } else {
                skip(1, false);
            }
            if (encoder.Failed())
                break;
            // The next tick that is still ahead: a slow grab costs frames, not
            // rhythm. The ticks it passed were due all the same (up to the
            // end; a stop that came meanwhile ends the recording after them).
            const std::int64_t next = std::max(tick + 1, (clock.NowUs() - startUs) / periodUs + 1);
            if (next > tick + 1)
                skip(static_cast<std::size_t>(std::min(next, ticksDue) - (tick + 1)), true);
            tick = next;
        }
    } catch (...) {
        try {
            encoder.Finish(clock.NowUs() - startUs);
        } catch (...) {
            // The grab's error is the one to tell.
        }
        throw;
    }
    if (!result.stopped && !encoder.Failed())
        clock.SleepUntilUs(endUs, stop); // the last frame lasts its tick, up to the end
    result.stopped = result.stopped || stop.load();
    result.durationUs = std::min(clock.NowUs(), endUs) - startUs;
    encoder.Finish(result.durationUs);
    return result;
}

} // namespace lv
