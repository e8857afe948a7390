#include "platform/BufferedOutput.h"

#include "platform/Errors.h"

#include <cstring>

namespace lv {

BufferedOutput::BufferedOutput(Stream& target, std::size_t capacity)
    : target_(target), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity > 0 ? capacity : 1)),
      capacity_(capacity > 0 ? capacity : 1)
{
}

BufferedOutput::~BufferedOutput()
{
    try {
        drain();
    } catch (...) {
        // Nothing to report to from here: an error that unwinds past the
        // buffer is the one its writer sees, and a flush() was not asked for.
    }
}

bool BufferedOutput::drain()
{
    if (failed_)
        return false;
    const std::size_t waiting = fill_;
    fill_ = 0; // offered once: a refused buffer is not offered again
    if (waiting != 0 && target_.write(buffer_.get(), waiting) != waiting)
        failed_ = true;
    return !failed_;
}

std::size_t BufferedOutput::write(const void* data, std::size_t count)
{
    if (failed_)
        return 0;
    if (count == 0)
        return 0;
    if (fill_ + count > capacity_) {
        if (!drain())
            return 0;
        if (count >= capacity_) { // too big to be worth a copy
            if (target_.write(data, count) == count)
                return count;
            failed_ = true;
            return 0;
        }
    }
    std::memcpy(buffer_.get() + fill_, data, count);
    fill_ += count;
    return count;
}

void BufferedOutput::flush()
{
    if (!drain())
        throw StreamError(kStreamWriteError);
}

std::size_t BufferedOutput::read(void*, std::size_t)
{
    throw StreamError(kInvalidStreamOperation);
}

std::int64_t BufferedOutput::seek(std::int64_t, SeekOrigin)
{
    throw StreamError(kInvalidStreamOperation);
}

} // namespace lv
