#pragma once
// Little-endian fields read out of a byte buffer (a std::vector of bytes or a
// QByteArray), for checking file headers by hand. Reading past the end
// raises std::out_of_range instead of reading what lies behind.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lv::test {

template <class Buffer>
std::uint8_t ByteAt(const Buffer& bytes, std::size_t at)
{
    if (at >= static_cast<std::size_t>(bytes.size()))
        throw std::out_of_range("byte " + std::to_string(at) + " is past the end");
    return static_cast<std::uint8_t>(bytes[static_cast<typename Buffer::size_type>(at)]);
}

template <class Buffer>
unsigned Le16(const Buffer& bytes, std::size_t at)
{
    return static_cast<unsigned>(ByteAt(bytes, at) | (ByteAt(bytes, at + 1) << 8));
}

template <class Buffer>
std::uint32_t Le32(const Buffer& bytes, std::size_t at)
{
    return Le16(bytes, at) | (static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16);
}

} // namespace lv::test
