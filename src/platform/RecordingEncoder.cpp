/*
 * Passes slot numbers between a grabber and one encoding thread: Lend takes one from free_, Queue
 * puts it into the ring queue_, and Run takes it out, writes the frame and returns it to free_. A
 * slot number has one holder at a time, so its pixels are read and written without mutex_, which
 * guards the lists. A failed write is kept in error_: Lend then refuses, and Finish raises it once
 * the thread is joined.
 */
#include "platform/RecordingEncoder.h"

#include "platform/Errors.h"

#include <algorithm>
#include <utility>

namespace lv {

// The source's owner_ becomes null, so only one of the two loans gives the slot back.
TFrameLoan::TFrameLoan(TFrameLoan&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), slot_(other.slot_), holdsNewest_(other.holdsNewest_)
{
}

TFrameLoan& TFrameLoan::operator=(TFrameLoan&& other) noexcept
{
    if (this != &other) {
        // The slot held so far goes back before it is overwritten, or it would never return to
        // free_.
        GiveBack();
        owner_ = std::exchange(other.owner_, nullptr);
        slot_ = other.slot_;
        holdsNewest_ = other.holdsNewest_;
    }
    return *this;
}

lv::Bitmap& TFrameLoan::Frame() const
{
    if (owner_ == nullptr)
        throw InvalidGraphicOperation("No frame was lent");
    return owner_->slots_[slot_].frame;
}

void TFrameLoan::GiveBack() noexcept
{
    // owner_ is cleared before the call, so a second GiveBack does nothing.
    if (owner_ != nullptr)
        std::exchange(owner_, nullptr)->GiveBack(slot_);
}

TRecordingEncoder::TRecordingEncoder(std::unique_ptr<IAnimationWriter> writer, std::size_t slots)
    : writer_(std::move(writer)), slots_(std::max<std::size_t>(slots, 1))
{
    const int width = writer_->Width();
    const int height = writer_->Height();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // Every byte is the grab's to write before the thread reads one.
        slots_[i].frame = lv::Bitmap::ForOverwrite(width, height, lv::PixelFormat::Bits32, true);
        free_.push_back(i);
    }
    queue_.resize(slots_.size());
    thread_ = std::thread([this] { Run(); });
}

TRecordingEncoder::~TRecordingEncoder()
{
    try {
        if (!finished_)
            Finish(lastTimeUs_);
    } catch (...) {
        // Nobody to tell; the file ends behind the last frame written.
    }
    Stop();
}

TFrameLoan TRecordingEncoder::Lend()
{
    const std::lock_guard lock(mutex_);
    ++offered_;
    if (error_ || stopping_ || free_.empty()) {
        ++skipped_;
        return {};
    }
    // The newest frame's slot first: a grab that finds nothing changed can
    // queue it again as it is.
    const auto newest = std::find(free_.begin(), free_.end(), newest_);
    // pop_back below takes the last entry, so the newest slot is swapped there: with free_ {2, 0,
    // 1} and newest_ 2 it becomes {1, 0, 2}, and slot 2 is lent.
    if (newestIntact_ && newest != free_.end())
        std::iter_swap(newest, free_.end() - 1);
    const std::size_t slot = free_.back();
    free_.pop_back();
    const bool holdsNewest = newestIntact_ && slot == newest_;
    if (holdsNewest)
        newestIntact_ = false; // the grabber's to overwrite now; Queue says whether it kept it
    return {*this, slot, holdsNewest};
}

void TRecordingEncoder::Queue(TFrameLoan loan, std::int64_t timeUs)
{
    if (loan.owner_ != this)
        throw InvalidGraphicOperation("The frame was not lent by this encoder");
    // The slot is the grabber's alone until it is queued.
    TSlot& s = slots_[loan.slot_];
    // Tested while the loan still has its owner_: when this raises, the loan's destructor returns
    // the slot.
    if (s.frame.width() != writer_->Width() || s.frame.height() != writer_->Height()
        || s.frame.pixelFormat() != lv::PixelFormat::Bits32)
        throw InvalidGraphic("The grabbed frame is not the size of the recording");
    s.timeUs = timeUs;
    loan.owner_ = nullptr; // the thread's now, not the loan's to give back
    {
        const std::lock_guard lock(mutex_);
        lastTimeUs_ = std::max(lastTimeUs_, timeUs);
        // Writes behind the last waiting entry, wrapping round: with 3 slots, head 2 and one
        // waiting, the new one lands at (2 + 1) % 3 = 0.
        queue_[(queueHead_ + queueCount_++) % queue_.size()] = loan.slot_;
        newest_ = loan.slot_;
        newestIntact_ = true;
    }
    queued_.notify_one();
}

void TRecordingEncoder::GiveBack(std::size_t slot)
{
    const std::lock_guard lock(mutex_);
    free_.push_back(slot);
}

void TRecordingEncoder::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return queueCount_ > 0 || stopping_; });
        if (queueCount_ == 0)
            return; // stopping, and nothing left
        const std::size_t slot = queue_[queueHead_];
        queueHead_ = (queueHead_ + 1) % queue_.size();
        --queueCount_;
        // Encoding runs unlocked, so Lend and Queue need not wait for it. The slot is in neither
        // list meanwhile and cannot be lent.
        lock.unlock();
        std::exception_ptr error;
        try {
            const TSlot& s = slots_[slot];
            writer_->AddFrame({s.frame.bits(), s.frame.stride()}, s.timeUs);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        free_.push_back(slot);
        if (error) {
            // Set under the same lock that frees the slots, so Lend sees the error before it could
            // hand one out.
            error_ = error;
            // What still waits will never be written; give its slots back.
            for (; queueCount_ > 0; --queueCount_, queueHead_ = (queueHead_ + 1) % queue_.size())
                free_.push_back(queue_[queueHead_]);
            return;
        }
    }
}

void TRecordingEncoder::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        // Changed under the lock, so the thread cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    queued_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void TRecordingEncoder::Finish(std::int64_t endTimeUs)
{
    if (finished_)
        return;
    Stop();
    // Set before anything can raise, so a later call, such as the destructor's, neither raises the
    // error again nor finishes the writer twice.
    finished_ = true;
    if (error_)
        std::rethrow_exception(error_);
    writer_->Finish(endTimeUs);
}

bool TRecordingEncoder::Failed() const
{
    const std::lock_guard lock(mutex_);
    return error_ != nullptr;
}

std::size_t TRecordingEncoder::Skipped() const
{
    const std::lock_guard lock(mutex_);
    return skipped_;
}

std::size_t TRecordingEncoder::Offered() const
{
    const std::lock_guard lock(mutex_);
    return offered_;
}

} // namespace lv
