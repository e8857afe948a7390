#pragma once
// A wl_buffer in shared memory of our own (an anonymous memfd, never a file
// in a shared folder) that the compositor copies its screen into.
#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_shm;
struct wl_shm_pool;

namespace lv {

struct ShmLayout {
    std::uint32_t format = 0; // wl_shm format
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
    friend bool operator==(const ShmLayout&, const ShmLayout&) = default;
};

class ShmBuffer {
public:
    // Raises DesktopError(Refused) when the memory cannot be had.
    ShmBuffer(wl_shm* shm, const ShmLayout& layout);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    const ShmLayout& layout() const { return layout_; }
    wl_buffer* buffer() const { return buffer_; }
    const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(memory_); }

private:
    ShmLayout layout_;
    std::size_t size_ = 0;
    int fd_ = -1;
    void* memory_ = nullptr;
    wl_shm_pool* pool_ = nullptr;
    wl_buffer* buffer_ = nullptr;
};

} // namespace lv
