/*
 * Makes a block of anonymous memory, maps it here and shares its descriptor with the compositor as
 * a wl_buffer. The constructor checks the layout, creates and sizes the memory, maps it, and only
 * then makes the Wayland objects; the destructor undoes this in reverse.
 */
#include "platform/wlroots/ShmBuffer.h"

#include "desktop/DesktopFailure.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace lv {

namespace {

[[noreturn]] void noMemory(const char* step)
{
    throw DesktopError(DesktopFailure::Refused,
        std::string("cannot share memory with the compositor (") + step + "): " + std::strerror(errno));
}

} // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, const ShmLayout& layout) : layout_(layout)
{
    // Both readable formats take 4 bytes a pixel, so a row of 1920 pixels needs a stride of at
    // least 7680.
    if (layout.width <= 0 || layout.height <= 0 || layout.stride < layout.width * 4)
        throw DesktopError(DesktopFailure::Refused, "the compositor asked for a buffer of "
            + std::to_string(layout.width) + "x" + std::to_string(layout.height) + " pixels with rows of "
            + std::to_string(layout.stride) + " bytes");
    size_ = static_cast<std::size_t>(layout.stride) * static_cast<std::size_t>(layout.height);
    // The protocol passes a pool's size as a signed 32-bit number, which the cast further down
    // relies on.
    if (size_ > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw DesktopError(DesktopFailure::Refused, "the compositor asked for a buffer larger than wl_shm can share");
    fd_ = memfd_create("lentevisor-screen", MFD_CLOEXEC);
    if (fd_ < 0)
        noMemory("memfd_create");
    // Each failure below leaves what was made for the destructor, which does not run: undo here.
    try {
        // A new memfd has length 0, and touching mapped pages beyond its end would raise SIGBUS.
        if (ftruncate(fd_, static_cast<off_t>(size_)) != 0)
            noMemory("ftruncate");
        memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (memory_ == MAP_FAILED) {
            // MAP_FAILED is not null, so it is replaced to keep null as the one mark for "not
            // mapped".
            memory_ = nullptr;
            noMemory("mmap");
        }
    } catch (...) {
        close(fd_);
        throw;
    }
    pool_ = wl_shm_create_pool(shm, fd_, static_cast<std::int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool_, 0, layout.width, layout.height, layout.stride, layout.format);
}

ShmBuffer::~ShmBuffer()
{
    if (buffer_ != nullptr)
        wl_buffer_destroy(buffer_);
    if (pool_ != nullptr)
        wl_shm_pool_destroy(pool_);
    if (memory_ != nullptr)
        munmap(memory_, size_);
    if (fd_ >= 0)
        close(fd_);
}

} // namespace lv
