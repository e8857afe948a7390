#include "cli/InputFile.h"

#include "cli/ImageInput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::cli {

namespace {

// A gigabyte of file is far more than any picture we accept needs.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void raise(const char* what, const std::string& path, int error)
{
    throw InputError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

// Reads until `count` bytes are in or the file ends; returns how many came.
std::size_t readUpTo(int fd, const std::string& path, std::uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raise("cannot read", path, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

InputFile::InputFile(const std::string& path)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        raise("cannot open", path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        raise("cannot read", path, errno);
    if (S_ISDIR(info.st_mode))
        raise("cannot read", path, EISDIR);
    if (S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes)
            throw InputError("\"" + path + "\" is too large");
        // One read of the size the file has now; should it shrink meanwhile,
        // what was there is what we get.
        const auto expected = static_cast<std::size_t>(info.st_size);
        whole_ = std::make_unique_for_overwrite<std::uint8_t[]>(expected);
        data_ = whole_.get();
        size_ = readUpTo(file.get(), path, whole_.get(), expected);
        return;
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = readUpTo(file.get(), path, chunk, sizeof chunk);
        if (n == 0)
            break;
        copy_.insert(copy_.end(), chunk, chunk + n);
        if (copy_.size() > kMaxFileBytes)
            throw InputError("\"" + path + "\" is too large");
    }
    data_ = copy_.data();
    size_ = copy_.size();
}

} // namespace lv::cli
