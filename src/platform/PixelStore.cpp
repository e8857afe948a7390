#include "platform/PixelStore.h"

#include <cstring>
#include <new>
#include <utility>

namespace lv {

PixelStore PixelStore::Unset(std::size_t size)
{
    PixelStore store;
    if (size == 0)
        return store;
    store.data_ = new std::uint8_t[size]; // std::bad_alloc passes, as from any container
    store.size_ = store.capacity_ = size;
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
    if (size < size_)
        size_ = size;
}

void PixelStore::release() noexcept
{
    delete[] data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
}

} // namespace lv
