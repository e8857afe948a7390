#pragma once
// Encodes an animation on a thread of its own while frames keep coming. The
// frames wait in a fixed number of slots allocated up front: a frame offered
// while every slot is taken is skipped and counted, so memory stays bounded
// when the encoder falls behind. A skipped frame changes no delay: the frame
// before it simply lasts until the next frame that is encoded, as the clock says.
#include "gif/GIFAnimationWriter.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lv {
class Stream;
}

namespace lv::gif {

class TGIFRecordingEncoder {
public:
    static constexpr std::size_t kDefaultSlots = 3;

    // Allocates `slots` (at least 1) frames of width × height and starts the thread.
    TGIFRecordingEncoder(lv::Stream& target, int width, int height, std::size_t slots = kDefaultSlots);
    // Finishes the file at the last frame offered when Finish() was not called;
    // errors are swallowed.
    ~TGIFRecordingEncoder();
    TGIFRecordingEncoder(const TGIFRecordingEncoder&) = delete;
    TGIFRecordingEncoder& operator=(const TGIFRecordingEncoder&) = delete;

    // Copies the frame grabbed at `timeUs` into a free slot for the thread.
    // False when it was skipped: no slot free, or the encoder has failed.
    bool Offer(const TFrameRows& frame, std::int64_t timeUs);
    // Encodes what is queued, lets the last frame last until `endTimeUs`,
    // stops the thread and raises the error that stopped the encoder, if any
    // (a full disk: StreamError "Stream write error"). The file on the target
    // is a GIF of the frames written either way.
    void Finish(std::int64_t endTimeUs);

    // True once a frame could not be written: the recording should stop.
    bool Failed() const;
    std::size_t Skipped() const;
    std::size_t Offered() const;
    const TGIFAnimationWriter& Writer() const { return writer_; } // read it after Finish()

private:
    struct TSlot {
        std::vector<std::uint8_t> pixels;
        std::int64_t timeUs = 0;
    };

    void Run();
    void Stop(); // ends the thread after the queue is empty

    TGIFAnimationWriter writer_;
    std::size_t rowBytes_;
    std::vector<TSlot> slots_;

    mutable std::mutex mutex_;
    std::condition_variable queued_; // a frame came, or the end
    std::vector<std::size_t> free_;  // slots nobody uses
    // Slots waiting, oldest first: a ring as long as there are slots, since
    // each slot waits at most once.
    std::vector<std::size_t> queue_;
    std::size_t queueHead_ = 0;
    std::size_t queueCount_ = 0;
    bool stopping_ = false;
    bool finished_ = false;
    std::exception_ptr error_;
    std::size_t skipped_ = 0;
    std::size_t offered_ = 0;
    std::int64_t lastTimeUs_ = 0;

    std::thread thread_; // last: starts once everything above is ready
};

} // namespace lv::gif
