#include "cli/InputFile.h"

#include "cli/CliOptions.h"
#include "cli/ImageInput.h"
#include "platform/StandardStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::cli {

namespace {

// A gigabyte of file is far more than any picture we accept needs.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

[[noreturn]] void raise(const char* what, const std::string& name, int error)
{
    throw InputError(std::string(what) + " " + name + ": " + std::strerror(error));
}

[[noreturn]] void raiseTooLarge(const std::string& name)
{
    throw InputError(name + " is too large");
}

// Our own descriptor of the file: standard input's is shared with whoever
// started us and stays open after we are done.
int openInput(const std::string& path)
{
    if (path == kStandardStream) {
        if (StandardStreamWasClosed(STDIN_FILENO)) { // what stands there now is our /dev/null
            errno = EBADF;
            return -1;
        }
        return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    }
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// One read of up to `count` bytes, at `offset` or, when it is negative, where
// the file stands; retried when a signal cuts it short. Returns 0 at the end.
std::size_t readOnce(int fd, const std::string& name, std::uint8_t* buffer, std::size_t count, off_t offset)
{
    for (;;) {
        const ssize_t n = offset < 0 ? ::read(fd, buffer, count) : ::pread(fd, buffer, count, offset);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            raise("cannot read", name, errno);
    }
}

} // namespace

InputFile::InputFile(const std::string& path)
    : path_(path), name_(path == kStandardStream ? "standard input" : "\"" + path + "\"")
{
    fd_ = openInput(path);
    if (fd_ < 0)
        raise("cannot open", name_, errno);
    try {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            raise("cannot read", name_, errno);
        if (S_ISDIR(info.st_mode))
            raise("cannot read", name_, EISDIR);
        if (S_ISREG(info.st_mode)) {
            const off_t start = ::lseek(fd_, 0, SEEK_CUR);
            start_ = start > 0 ? static_cast<std::uint64_t>(start) : 0;
            const auto fileSize = static_cast<std::uint64_t>(info.st_size);
            size_ = fileSize > start_ ? fileSize - start_ : 0;
            if (size_ > kMaxFileBytes)
                raiseTooLarge(name_);
            seekable_ = true;
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

InputFile::~InputFile()
{
    ::close(fd_);
}

std::size_t InputFile::readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) const
{
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n =
            readOnce(fd_, name_, buffer + done, count - done, static_cast<off_t>(start_ + offset + done));
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

std::size_t InputFile::readSome(std::uint64_t offset, std::uint8_t* buffer, std::size_t count)
{
    if (seekable_)
        return readOnce(fd_, name_, buffer, count, static_cast<off_t>(start_ + offset));
    if (offset > copy_.size())
        streamStart(offset);
    if (offset == copy_.size() && !ended_) { // what is asked has not come in yet: one read of it
        const std::size_t had = copy_.size();
        copy_.resize(had + count);
        const std::size_t n = readOnce(fd_, name_, copy_.data() + had, count, -1);
        copy_.resize(had + n);
        ended_ = n == 0;
        if (copy_.size() > kMaxFileBytes)
            raiseTooLarge(name_);
    }
    if (offset >= copy_.size())
        return 0;
    const std::size_t n = std::min<std::size_t>(count, copy_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, copy_.data() + offset, n);
    return n;
}

std::span<const std::uint8_t> InputFile::streamStart(std::uint64_t length)
{
    // One read at a time, so that a pipe hands over what it has and the
    // buffer grows only with what has come.
    std::uint8_t chunk[65536];
    while (!ended_ && copy_.size() < length) {
        const std::size_t n =
            readOnce(fd_, name_, chunk, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, length - copy_.size())), -1);
        if (n == 0) {
            ended_ = true;
            break;
        }
        copy_.insert(copy_.end(), chunk, chunk + n);
        if (copy_.size() > kMaxFileBytes)
            raiseTooLarge(name_);
    }
    return std::span<const std::uint8_t>(copy_).first(static_cast<std::size_t>(std::min<std::uint64_t>(length, copy_.size())));
}

std::span<const std::uint8_t> InputFile::bytes()
{
    if (read_)
        return bytes_;
    if (seekable_) {
        // One read of the size the file had; should it shrink meanwhile,
        // what was there is what we get.
        const auto expected = static_cast<std::size_t>(size_);
        whole_ = std::make_unique_for_overwrite<std::uint8_t[]>(expected);
        bytes_ = {whole_.get(), readAt(0, whole_.get(), expected)};
    } else {
        bytes_ = streamStart(std::uint64_t{kMaxFileBytes} + 1);
    }
    read_ = true;
    return bytes_;
}

} // namespace lv::cli
