#include "FillingStream.h"

namespace lv::test {

std::size_t FillingStream::write(const void* bytes, std::size_t count)
{
    writes_.push_back(count);
    const std::size_t n = count < room_ ? count : room_;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    data_.insert(data_.end(), p, p + n);
    room_ -= n;
    return n;
}

} // namespace lv::test
