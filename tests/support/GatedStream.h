#pragma once
// A memory stream whose writes wait until the test opens the gate: an
// encoder that cannot keep up, for the tests of what happens meanwhile.
#include "platform/Stream.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lv::test {

class GatedStream : public lv::Stream {
public:
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void* data, std::size_t count) override { return inner_.read(data, count); }
    std::int64_t seek(std::int64_t offset, lv::SeekOrigin origin) override { return inner_.seek(offset, origin); }
    // Lets every write waiting and to come through.
    void Open();
    const std::vector<std::uint8_t>& Data() const { return inner_.data(); }

private:
    lv::MemoryStream inner_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace lv::test
