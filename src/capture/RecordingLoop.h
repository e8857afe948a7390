#pragma once
// The grab loop of a recording: grabs at a steady rate, stamps each grab with
// the clock and hands it to the encoder, until the duration is over, a stop
// is asked for or the encoder fails. Plain C++: the grab and the clock come
// from the caller, so the loop runs the same against the screen and in tests.
#include "gif/GIFRecordingEncoder.h"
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
    std::size_t grabbed = 0; // frames grabbed and offered to the encoder
    std::size_t skipped = 0; // of those, the ones the encoder had no room for
    std::int64_t durationUs = 0; // from the first grab to the end of the last frame
    bool stopped = false;    // ended by a stop request before the duration was over
};

// One frame of the recorded area; a frame that is not 32 bits per pixel is
// converted. The grab may raise: the loop stops and the error goes on, after
// the encoder has finished the file with what it had.
using GrabFunction = std::function<Bitmap()>;

// Grabs `fps` frames a second for `durationUs` into the encoder, which is
// finished at the end. A grab that comes late does not make the ones after
// it hurry: the loop goes on from the next tick still ahead. Raises the
// encoder's error (a full disk) or the grab's.
TRecordingResult RecordFrames(const GrabFunction& grab, gif::TGIFRecordingEncoder& encoder, int fps,
    std::int64_t durationUs, const std::atomic<bool>& stop, IRecordingClock& clock);

} // namespace lv
