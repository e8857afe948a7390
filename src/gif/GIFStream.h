#pragma once
// Write-only streams between the raster encoder and its target: TGIFStream
// refuses everything, TGIFWriter cuts what it is given into GIF data
// sub-blocks (a count byte of 1 to 255, then that many bytes).
#include "platform/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace lv::gif {

class TGIFStream : public lv::Stream {
public:
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void* data, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
};

class TGIFWriter final : public TGIFStream {
public:
    explicit TGIFWriter(lv::Stream& target) : target_(target) {}
    // Sends a block that is still waiting; errors are swallowed here because
    // this only runs on its own when another error is already on its way.
    ~TGIFWriter() override;

    std::size_t write(const void* data, std::size_t count) override;
    // The encoder's path: one byte, no call through the stream interface.
    void PutByte(std::uint8_t byte)
    {
        buffer_[fill_++] = byte;
        if (fill_ == kBlockSize + 1)
            FlushBlock();
    }
    // Sends the buffered bytes as one sub-block (verified write).
    void FlushBlock();
    // Sends the last, partial block; raises when the target refuses it.
    void Finish();
    bool Waiting() const { return fill_ > 1; }

    static constexpr std::size_t kBlockSize = 255;

private:
    lv::Stream& target_;
    std::array<std::uint8_t, kBlockSize + 1> buffer_{}; // byte 0: the block's count
    std::size_t fill_ = 1;
};

} // namespace lv::gif
