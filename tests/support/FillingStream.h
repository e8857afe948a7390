#pragma once
// A stream that runs out of room, for the error paths of the writers.
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::test {

// Takes `room` bytes in all and then refuses (short writes), like a disk that
// fills up. It keeps the bytes it took and the size of every write it was
// asked for. Like a file it can be sought in: bytes written over bytes it
// already holds take no room.
class FillingStream : public lv::Stream {
public:
    explicit FillingStream(std::size_t room) : room_(room) {}
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void*, std::size_t) override { return 0; }
    std::int64_t seek(std::int64_t offset, lv::SeekOrigin origin) override;
    const std::vector<std::uint8_t>& data() const { return data_; }
    const std::vector<std::size_t>& writes() const { return writes_; }

private:
    std::size_t room_;
    std::vector<std::uint8_t> data_;
    std::vector<std::size_t> writes_;
    std::size_t pos_ = 0;
};

} // namespace lv::test
