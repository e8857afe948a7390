#include "cli/InputFile.h"

#include "cli/ImageInput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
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
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ == 0)
            return;
        // MAP_POPULATE maps every page now, in one go, instead of one fault at a time.
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
        if (mapped != MAP_FAILED) {
            mapping_ = mapped;
            data_ = static_cast<const std::uint8_t*>(mapped);
            return;
        }
        size_ = 0; // some file systems cannot map: read instead
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raise("cannot read", path, errno);
        }
        if (n == 0)
            break;
        copy_.insert(copy_.end(), chunk, chunk + n);
        if (copy_.size() > kMaxFileBytes)
            throw InputError("\"" + path + "\" is too large");
    }
    data_ = copy_.data();
    size_ = copy_.size();
}

InputFile::~InputFile()
{
    if (mapping_ != nullptr)
        ::munmap(mapping_, size_);
}

} // namespace lv::cli
