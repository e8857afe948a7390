#pragma once
// The grab loop of a recording: grabs at a steady rate, stamps each grab with
// the clock and hands it to the encoder, until the duration is over, a stop
// is asked for or the encoder fails. Plain C++: the grab and the clock come
// from the caller, so the loop runs the same against the screen and in tests.
#include "platform/RecordingEncoder.h"
#include "platform/Bitmap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lv {

// Microseconds on a clock that never goes back, and a wait on it that ends
// early when `stop` turns true.
class IRecordingClock {
public:
    virtual ~IRecordingClock() = default;
    virtual std::int64_t NowUs() = 0;
    virtual void SleepUntilUs(std::int64_t timeUs, const std::atomic<bool>& stop) = 0;
};

// std::chrono::steady_clock; the wait checks `stop` every few milliseconds.
class TSteadyRecordingClock final : public IRecordingClock {
public:
    std::int64_t NowUs() override;
    void SleepUntilUs(std::int64_t timeUs, const std::atomic<bool>& stop) override;
};

struct TRecordingResult {
    std::size_t frames = 0;  // ticks at which a frame was due, over the time the recording lasted
    std::size_t skipped = 0; // of those, the ones not grabbed: a grab still under way, or no slot free in the encoder
    std::size_t late = 0;    // of the skipped, the ones that passed while a grab was under way
    std::int64_t durationUs = 0; // from the first grab to the end of the last frame
    bool stopped = false;    // ended by a stop request before the duration was over
};

// What a grab made of the slot it was given.
enum class GrabOutcome {
    // The recorded area as it is now: every byte of the slot overwritten.
    Fresh,
    // The frame is to show what the one before showed (never the first
    // frame); the slot is as it was: the frame before is queued again where
    // the slot still holds it, else nothing is queued and it lasts longer.
    Repeat,
    // The slot was written, but its picture must not be shown: nothing is
    // queued, whatever the slot held, and the frame before lasts longer.
    Spoilt,
};

// Grabs the recorded area into `frame`: a 32-bit bitmap of the area's size (a
// slot of the encoder's) that still holds an older frame. The grab may raise:
// the loop stops and the error goes on, after the encoder has finished the
// file with what it had.
using GrabFunction = std::function<GrabOutcome(Bitmap& frame)>;

// Grabs `fps` frames a second for `durationUs` into the encoder's free slots,
// and finishes the encoder at the end. A tick at which no slot is free is
// skipped without a grab. A grab that comes late does not make the ones after
// it hurry: the loop goes on from the next tick still ahead, and the ticks
// that passed meanwhile are skipped too. `skippedSoFar`, when given, counts
// the skipped ticks as they happen. Raises the encoder's error (a full disk)
// or the grab's.
TRecordingResult RecordFrames(const GrabFunction& grab, TRecordingEncoder& encoder, int fps,
    std::int64_t durationUs, const std::atomic<bool>& stop, IRecordingClock& clock,
    std::atomic<std::size_t>* skippedSoFar = nullptr);

} // namespace lv
