#pragma once
// Encodes an animation on a thread of its own while frames keep coming. The
// frames wait in a fixed number of slots allocated up front, and the grabber
// writes each frame straight into a free slot it borrows (no frame is copied
// on the way): when every slot is taken the frame is skipped and counted, so
// memory stays bounded when the encoder falls behind. A skipped frame changes
// no delay: the frame before it simply lasts until the next frame that is
// encoded, as the clock says.
#include "platform/AnimationWriter.h"
#include "platform/Bitmap.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lv {

class TRecordingEncoder;

// A free slot lent to the grabber: a 32-bit bitmap of the recording's size,
// holding whatever frame it held before, to be overwritten whole. It goes to
// the encoder with TRecordingEncoder::Queue; a loan dropped unqueued (a
// grab that failed) gives the slot back. An empty loan lends nothing: no slot
// was free, and that frame is skipped. The slot holding the frame queued last
// is lent first once it is free: queued again untouched, it repeats that
// frame without a copy.
class TFrameLoan {
public:
    TFrameLoan() = default;
    ~TFrameLoan() { GiveBack(); }
    TFrameLoan(TFrameLoan&& other) noexcept;
    TFrameLoan& operator=(TFrameLoan&& other) noexcept;
    TFrameLoan(const TFrameLoan&) = delete;
    TFrameLoan& operator=(const TFrameLoan&) = delete;

    explicit operator bool() const { return owner_ != nullptr; }
    lv::Bitmap& Frame() const;
    // Whether the slot still holds the frame queued last, as it was queued.
    bool HoldsNewest() const { return holdsNewest_; }

private:
    friend class TRecordingEncoder;
    TFrameLoan(TRecordingEncoder& owner, std::size_t slot, bool holdsNewest)
        : owner_(&owner), slot_(slot), holdsNewest_(holdsNewest)
    {
    }
    void GiveBack() noexcept;

    TRecordingEncoder* owner_ = nullptr;
    std::size_t slot_ = 0;
    bool holdsNewest_ = false;
};

class TRecordingEncoder {
public:
    static constexpr std::size_t kDefaultSlots = 3;

    // Allocates `slots` (at least 1) frames of the writer's size and starts
    // the thread, which hands them to `writer`.
    explicit TRecordingEncoder(std::unique_ptr<IAnimationWriter> writer, std::size_t slots = kDefaultSlots);
    // Finishes the file at the last frame queued when Finish() was not called;
    // errors are swallowed. No loan may outlive the encoder.
    ~TRecordingEncoder();
    TRecordingEncoder(const TRecordingEncoder&) = delete;
    TRecordingEncoder& operator=(const TRecordingEncoder&) = delete;

    // A free slot for the frame about to be grabbed; an empty loan when the
    // frame is skipped: no slot free, or the encoder has failed or finished.
    TFrameLoan Lend();
    // Hands the frame in `loan` to the thread, with the time it was grabbed
    // at. A frame that is no longer 32 bits of the recording's size raises
    // InvalidGraphic, and its slot goes back.
    void Queue(TFrameLoan loan, std::int64_t timeUs);
    // Encodes what is queued, lets the last frame last until `endTimeUs`,
    // stops the thread and raises the error that stopped the encoder, if any
    // (a full disk: StreamError "Stream write error"). The file on the target
    // is an animation of the frames written either way.
    void Finish(std::int64_t endTimeUs);

    // True once a frame could not be written: the recording should stop.
    bool Failed() const;
    std::size_t Skipped() const; // frames Lend had no slot for
    std::size_t Offered() const; // frames Lend was asked for
    const IAnimationWriter& Writer() const { return *writer_; } // read it after Finish()

private:
    friend class TFrameLoan;
    struct TSlot {
        lv::Bitmap frame;
        std::int64_t timeUs = 0;
    };

    void Run();
    void Stop(); // ends the thread after the queue is empty
    void GiveBack(std::size_t slot);

    const std::unique_ptr<IAnimationWriter> writer_;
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
    // The slot of the frame queued last, and whether it still holds that
    // frame: not so once it has been lent out again and come back unqueued.
    std::size_t newest_ = 0;
    bool newestIntact_ = false;
    std::int64_t lastTimeUs_ = 0;

    std::thread thread_; // last: starts once everything above is ready
};

} // namespace lv
