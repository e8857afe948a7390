/*
 * Blocks each write until the gate is open, then passes it on to the memory stream.
 */
#include "support/GatedStream.h"

namespace lv::test {

std::size_t GatedStream::write(const void* data, std::size_t count)
{
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
    // Still under the lock, so writes go through one at a time.
    return inner_.write(data, count);
}

void GatedStream::Open()
{
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

} // namespace lv::test
