#pragma once
// The bytes of one picture: a block that a bitmap owns, copied deeply, and
// handed out with its content unset when the caller is about to write every
// byte anyway (a screen grab, a decoder): filling a picture-sized block first
// costs as much as the grab itself.
//
// A picture-sized block is mapped on its own, aligned to and rounded up to
// 2 MiB, and marked for huge pages where the kernel offers them: one fault
// per 2 MiB instead of one per 4 KiB, at any picture size. The last such
// block given back is kept for the next one that fits, so that a program
// taking capture after capture faults its picture memory in once.
#include <cstddef>
#include <cstdint>

namespace lv {

class PixelStore {
public:
    PixelStore() = default;
    // `size` bytes whose content is whatever the memory held.
    static PixelStore Unset(std::size_t size);
    // `size` bytes, each `value`.
    static PixelStore Filled(std::size_t size, std::uint8_t value);

    PixelStore(const PixelStore& other);
    PixelStore& operator=(const PixelStore& other);
    PixelStore(PixelStore&& other) noexcept;
    PixelStore& operator=(PixelStore&& other) noexcept;
    ~PixelStore();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Forgets the bytes past `size` (no smaller than the store is now): the
    // block is kept, and the whole pages of a mapped one past the new end go
    // back to the system (their content is lost).
    void shrink(std::size_t size);

    // Blocks from this size up are mapped on their own (smaller ones come
    // from the heap).
    static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
    // Whether the block is a mapping of its own; for the tests.
    bool isMapped() const { return capacity_ != 0; }

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; // length of the mapping; 0 for a block from the heap
};

} // namespace lv
