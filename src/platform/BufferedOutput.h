#pragma once
// A write buffer in front of another stream: many small writes (a GIF goes
// out in 256-byte sub-blocks) become a few large ones on the target.
//
// Contract: write() copies into the buffer and, when it is full, hands the
// buffer to the target; it returns `count` while the target has taken every
// byte so far, and 0 from the first refusal on (so writeBuffer() raises
// "Stream write error" there or at the next call). flush() hands over what is
// waiting and raises StreamError("Stream write error") unless the target took
// all of it. The destructor hands over what is still waiting without raising,
// so that bytes written before an error stay in the target. Reading and
// seeking are not buffered operations: they raise "Invalid stream operation".
#include "platform/Stream.h"

#include <memory>

namespace lv {

class BufferedOutput final : public Stream {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{64} << 10;

    explicit BufferedOutput(Stream& target, std::size_t capacity = kDefaultCapacity);
    ~BufferedOutput() override;

    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void* data, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;

    void flush();

private:
    bool drain(); // false once the target has refused bytes

    Stream& target_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::size_t fill_ = 0;
    bool failed_ = false;
};

} // namespace lv
