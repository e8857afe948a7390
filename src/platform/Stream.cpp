/*
 * Moves bytes to and from a file descriptor or a vector, each with a single position that reading
 * and writing share. The base class builds its all-or-nothing transfers and size() on the virtual
 * read, write and seek. Those return a short count when they stop early, which writeBuffer and
 * readBuffer turn into an exception; the bytes already moved stay moved.
 */
#include "platform/Stream.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

void Stream::writeBuffer(const void* data, std::size_t count)
{
    // A count of 0 never reaches write(), so `data` may be null then.
    if (count != 0 && write(data, count) != count)
        throw StreamError(kStreamWriteError);
}

void Stream::readBuffer(void* data, std::size_t count)
{
    if (count != 0 && read(data, count) != count)
        throw StreamError(kStreamReadError);
}

std::int64_t Stream::size()
{
    // The end is found by seeking there, so the old position is noted first and restored
    // afterwards.
    const std::int64_t here = position();
    const std::int64_t end = seek(0, SeekOrigin::End);
    seek(here, SeekOrigin::Begin);
    return end;
}

FileStream::FileStream(const std::string& path, FileCreation creation) : path_(path)
{
    // O_EXCL makes the check and the creation one step, so nothing that
    // appears at the path meanwhile is replaced; with O_CREAT it refuses a
    // link at the path, dangling or not, and O_NOFOLLOW says so once more.
    const int how = creation == FileCreation::NewOnly ? O_CREAT | O_EXCL | O_NOFOLLOW : O_CREAT | O_TRUNC;
    fd_ = ::open(path.c_str(), O_RDWR | how | O_CLOEXEC, 0644);
    if (fd_ >= 0)
        return;
    // Saved at once, since building the text below may change errno.
    const int error = errno;
    const std::string text = "Cannot create file \"" + path + "\". " + std::strerror(error);
    if (creation == FileCreation::NewOnly && error == EEXIST)
        throw FileExistsError(text);
    throw StreamError(text);
}

FileStream::~FileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t FileStream::write(const void* data, std::size_t count)
{
    // Loop over partial writes; stop at the first refusal (disk full, I/O error)
    // and report how much went through.
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, count - done);
        // A signal interrupted the call before any byte went out; the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT))
            outOfSpace_ = true;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool FileStream::isAtItsPath() const
{
    // Device and inode number together identify a file. A path that no longer exists makes lstat
    // fail, and the answer is false.
    struct stat open {};
    struct stat named {};
    return ::fstat(fd_, &open) == 0 && ::lstat(path_.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

std::size_t FileStream::read(void* data, std::size_t count)
{
    auto* p = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file and a negative result an error; both end the loop with the
        // count so far.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::int64_t FileStream::seek(std::int64_t offset, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (r < 0)
        throw StreamError(kInvalidStreamOperation);
    return r;
}

std::size_t MemoryStream::write(const void* data, std::size_t count)
{
    if (count == 0)
        return 0;
    // Grows only when the write passes the end. After a seek beyond it the gap is filled with
    // zeros: 4 bytes, position 6 and 2 bytes to write give 8, with bytes 4 and 5 zero.
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, data, count);
    pos_ += count;
    return count;
}

std::size_t MemoryStream::read(void* data, std::size_t count)
{
    // The position may lie past the end, where the unsigned subtraction would wrap round to a huge
    // count.
    const std::size_t avail = pos_ < data_.size() ? data_.size() - pos_ : 0;
    const std::size_t n = count < avail ? count : avail;
    if (n != 0)
        std::memcpy(data, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::int64_t MemoryStream::seek(std::int64_t offset, SeekOrigin origin)
{
    const std::int64_t base = origin == SeekOrigin::Begin ? 0
        : origin == SeekOrigin::Current                  ? static_cast<std::int64_t>(pos_)
                                                         : static_cast<std::int64_t>(data_.size());
    const std::int64_t target = base + offset;
    // Only a target before the start is refused, and pos_ is then unchanged. One past the end is
    // accepted without growing the data.
    if (target < 0)
        throw StreamError(kInvalidStreamOperation);
    pos_ = static_cast<std::size_t>(target);
    return target;
}

} // namespace lv
