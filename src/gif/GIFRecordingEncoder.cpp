/*
 * Hands frames from the caller to a worker thread that feeds them to the animation writer. A slot
 * number travels from the free list through the ring to the worker and back, and whoever holds it
 * has the pixels to itself, so neither copying nor encoding needs the mutex. Finishing first
 * drains the ring and joins the worker, then closes the file from the calling thread.
 */
#include "gif/GIFRecordingEncoder.h"

#include <algorithm>
#include <cstring>

namespace lv::gif {

TGIFRecordingEncoder::TGIFRecordingEncoder(lv::Stream& target, int width, int height, std::size_t slots)
    : writer_(target, width, height), rowBytes_(4 * static_cast<std::size_t>(width)),
      slots_(std::max<std::size_t>(slots, 1))
{
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].pixels.resize(rowBytes_ * static_cast<std::size_t>(height));
        free_.push_back(i);
    }
    queue_.resize(slots_.size());
    thread_ = std::thread([this] { Run(); });
}

TGIFRecordingEncoder::~TGIFRecordingEncoder()
{
    try {
        if (!finished_)
            Finish(lastTimeUs_);
    } catch (...) {
        // Nobody to tell; the file ends behind the last frame written.
    }
    Stop();
}

bool TGIFRecordingEncoder::Offer(const TFrameRows& frame, std::int64_t timeUs)
{
    std::size_t slot = 0;
    {
        const std::lock_guard lock(mutex_);
        ++offered_;
        // Skipped frames advance the time too, so a file closed by the destructor still lasts
        // until the latest offer.
        lastTimeUs_ = std::max(lastTimeUs_, timeUs);
        if (error_ || stopping_ || free_.empty()) {
            ++skipped_;
            return false;
        }
        slot = free_.back();
        free_.pop_back();
    }
    // The slot is ours alone until it is queued: copy outside the lock.
    TSlot& s = slots_[slot];
    for (int y = 0; y < writer_.Height(); ++y)
        std::memcpy(s.pixels.data() + static_cast<std::size_t>(y) * rowBytes_,
            frame.pixels + static_cast<std::size_t>(y) * frame.stride, rowBytes_);
    s.timeUs = timeUs;
    {
        const std::lock_guard lock(mutex_);
        // The tail wraps round: with 3 slots, head 2 and one waiting, the new slot goes to
        // position 0.
        queue_[(queueHead_ + queueCount_++) % queue_.size()] = slot;
    }
    queued_.notify_one();
    return true;
}

void TGIFRecordingEncoder::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping alone does not end the loop; queued frames are written first.
        queued_.wait(lock, [this] { return queueCount_ > 0 || stopping_; });
        if (queueCount_ == 0)
            return; // stopping, and nothing left
        const std::size_t slot = queue_[queueHead_];
        queueHead_ = (queueHead_ + 1) % queue_.size();
        --queueCount_;
        // The slot is in neither list while it is encoded, so Offer cannot overwrite its pixels.
        lock.unlock();
        std::exception_ptr error;
        try {
            const TSlot& s = slots_[slot];
            writer_.AddFrame({s.pixels.data(), rowBytes_}, s.timeUs);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        free_.push_back(slot);
        if (error) {
            // The worker ends here for good, and Offer turns frames away once it sees the error.
            error_ = error;
            // What still waits will never be written; give its slots back.
            for (; queueCount_ > 0; --queueCount_, queueHead_ = (queueHead_ + 1) % queue_.size())
                free_.push_back(queue_[queueHead_]);
            return;
        }
    }
}

void TGIFRecordingEncoder::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void TGIFRecordingEncoder::Finish(std::int64_t endTimeUs)
{
    if (finished_)
        return;
    // Joining comes first: after it the worker no longer touches error_ or writer_, so both are
    // used without the lock.
    Stop();
    // Set before the rethrow so that the destructor does not try to finish a failed file again.
    finished_ = true;
    if (error_)
        std::rethrow_exception(error_);
    writer_.Finish(endTimeUs);
}

bool TGIFRecordingEncoder::Failed() const
{
    const std::lock_guard lock(mutex_);
    return error_ != nullptr;
}

std::size_t TGIFRecordingEncoder::Skipped() const
{
    const std::lock_guard lock(mutex_);
    return skipped_;
}

std::size_t TGIFRecordingEncoder::Offered() const
{
    const std::lock_guard lock(mutex_);
    return offered_;
}

} // namespace lv::gif
