#include "gif/GIFStream.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace lv::gif {

std::size_t TGIFStream::write(const void*, std::size_t)
{
    throw lv::StreamError(lv::kInvalidStreamOperation);
}

std::size_t TGIFStream::read(void*, std::size_t)
{
    throw lv::StreamError(lv::kInvalidStreamOperation);
}

std::int64_t TGIFStream::seek(std::int64_t, SeekOrigin)
{
    throw lv::StreamError(lv::kInvalidStreamOperation);
}

TGIFWriter::~TGIFWriter()
{
    if (!Waiting())
        return;
    try {
        FlushBlock();
    } catch (...) {
        // The error that unwound the encoder is the one the caller sees.
    }
}

std::size_t TGIFWriter::write(const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t left = count;
    while (left > 0) {
        const std::size_t n = std::min(left, buffer_.size() - fill_);
        std::memcpy(buffer_.data() + fill_, p, n);
        fill_ += n;
        p += n;
        left -= n;
        if (fill_ == buffer_.size())
            FlushBlock();
    }
    return count;
}

void TGIFWriter::FlushBlock()
{
    const std::size_t n = fill_;
    if (n <= 1)
        return; // an empty block would read as the terminator
    buffer_[0] = static_cast<std::uint8_t>(n - 1);
    // Empty the buffer before writing: should the target refuse the block, it
    // is not offered a second time by the destructor.
    fill_ = 1;
    target_.writeBuffer(buffer_.data(), n);
}

void TGIFWriter::Finish()
{
    if (Waiting())
        FlushBlock();
}

} // namespace lv::gif
