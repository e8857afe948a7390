/*
 * Keeps written bytes in memory and takes new ones only while there is room.
 */
#include "FillingStream.h"

#include <algorithm>

namespace lv::test {

std::size_t FillingStream::write(const void* bytes, std::size_t count)
{
    writes_.push_back(count);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // With 10 bytes held, position 8 and room for 3, a write of 6 overwrites 2, appends 3 and
    // returns 5.
    const std::size_t over = std::min(count, data_.size() - pos_);
    std::copy(p, p + over, data_.begin() + static_cast<std::ptrdiff_t>(pos_));
    const std::size_t n = std::min(count - over, room_);
    data_.insert(data_.end(), p + over, p + over + n);
    room_ -= n;
    pos_ += over + n;
    return over + n;
}

std::int64_t FillingStream::seek(std::int64_t offset, lv::SeekOrigin origin)
{
    const std::int64_t base = origin == lv::SeekOrigin::Begin ? 0
        : origin == lv::SeekOrigin::Current                 ? static_cast<std::int64_t>(pos_)
                                                            : static_cast<std::int64_t>(data_.size());
    // Keeping the position within the data means that the subtraction in write cannot wrap around.
    pos_ = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(data_.size())));
    return static_cast<std::int64_t>(pos_);
}

} // namespace lv::test
