#include "platform/PixelStore.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace lv {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

// A fresh anonymous mapping of `length` bytes (a multiple of kHugePage),
// starting on a huge page boundary: the kernel maps a huge page only over a
// whole, aligned 2 MiB stretch. Raises std::bad_alloc when there is no room.
std::uint8_t* mapAligned(std::size_t length)
{
    const std::size_t padded = length + kHugePage;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned != start)
        ::munmap(raw, aligned - start);
    if (const std::size_t tail = start + padded - (aligned + length); tail != 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    auto* block = reinterpret_cast<std::uint8_t*>(aligned);
    ::madvise(block, length, MADV_HUGEPAGE); // refused without transparent huge pages: small pages then
    return block;
}

// The last mapped block given back, kept for the next request it covers.
// Capture after capture asks for the same size, and a block kept this way
// has every page in place already.
class SpareBlock {
public:
    SpareBlock() = default;
    SpareBlock(const SpareBlock&) = delete;
    SpareBlock& operator=(const SpareBlock&) = delete;
    ~SpareBlock()
    {
        if (block_ != nullptr)
            ::munmap(block_, length_);
    }

    // The kept block when it holds `length` bytes or more (and is not far
    // larger: a small picture does not pin a huge one's memory); null else.
    std::uint8_t* take(std::size_t length, std::size_t& taken)
    {
        const std::lock_guard lock(mutex_);
        if (block_ == nullptr || length_ < length || length_ / 2 > length)
            return nullptr;
        taken = std::exchange(length_, 0);
        return std::exchange(block_, nullptr);
    }

    // Keeps `block`, or unmaps whichever of it and the kept one is smaller.
    void give(std::uint8_t* block, std::size_t length) noexcept
    {
        std::uint8_t* unmap = block;
        std::size_t unmapLength = length;
        {
            const std::lock_guard lock(mutex_);
            if (block_ == nullptr || length_ <= length) {
                std::swap(unmap, block_);
                std::swap(unmapLength, length_);
            }
        }
        if (unmap != nullptr)
            ::munmap(unmap, unmapLength);
    }

private:
    std::mutex mutex_;
    std::uint8_t* block_ = nullptr;
    std::size_t length_ = 0;
};

SpareBlock& spare()
{
    static SpareBlock block;
    return block;
}

} // namespace

PixelStore PixelStore::Unset(std::size_t size)
{
    PixelStore store;
    if (size == 0)
        return store;
    if (size < kMappedFrom) {
        store.data_ = new std::uint8_t[size]; // std::bad_alloc passes, as from any container
    } else {
        const std::size_t length = roundUp(size, kHugePage);
        store.data_ = spare().take(length, store.capacity_);
        if (store.data_ == nullptr) {
            store.data_ = mapAligned(length);
            store.capacity_ = length;
        }
    }
    store.size_ = size;
    return store;
}

PixelStore PixelStore::Filled(std::size_t size, std::uint8_t value)
{
    PixelStore store = Unset(size);
    if (size != 0)
        std::memset(store.data_, value, size);
    return store;
}

PixelStore::PixelStore(const PixelStore& other) : PixelStore(Unset(other.size_))
{
    if (size_ != 0)
        std::memcpy(data_, other.data_, size_);
}

PixelStore& PixelStore::operator=(const PixelStore& other)
{
    if (this != &other)
        *this = PixelStore(other);
    return *this;
}

PixelStore::PixelStore(PixelStore&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

PixelStore& PixelStore::operator=(PixelStore&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

PixelStore::~PixelStore()
{
    release();
}

void PixelStore::shrink(std::size_t size)
{
    if (size >= size_)
        return;
    size_ = size;
    // A mapped block gives the whole pages past the new end back to the
    // system: a capture narrowed in place from 32 to 24 bits would otherwise
    // keep a quarter of its memory for nothing. The mapping stays as long as
    // it was, so a later picture may still reuse it (those pages then fault
    // in again).
    if (capacity_ != 0) {
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t from = roundUp(size_, page);
        if (from < capacity_)
            ::madvise(data_ + from, capacity_ - from, MADV_DONTNEED);
    }
}

void PixelStore::release() noexcept
{
    if (capacity_ != 0)
        spare().give(data_, capacity_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
}

} // namespace lv
