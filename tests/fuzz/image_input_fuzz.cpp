// The pictures `lentevisor-cli convert` reads (PPM P6 and P3, PNG), read as
// the program reads them: from a file, whole or in pieces, and from standard
// input when it is a pipe; for each depth a capture may have. A refusal
// (InputError) is an answer; a crash or a sanitizer report is a fault.
#include "cli/CliOptions.h"
#include "cli/ImageInput.h"
#include "fuzz/FuzzInput.h"

#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file in memory with a path the reader can open: a regular file, as a
// file on disk is, with no disk in the way.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("lv-fuzz-input", MFD_CLOEXEC))
    {
        LV_FUZZ_CHECK(fd_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    const std::string& fill(const std::uint8_t* data, std::size_t size)
    {
        LV_FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            LV_FUZZ_CHECK(n > 0);
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// Standard input replaced by a pipe holding the input, for the length of one read.
class PipedStandardInput {
public:
    // False when the pipe cannot hold the input whole (it is written before it is read).
    bool fill(const std::uint8_t* data, std::size_t size)
    {
        int ends[2];
        LV_FUZZ_CHECK(::pipe2(ends, O_CLOEXEC) == 0);
        const bool fits = size < 4096 || ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(size)) >= static_cast<int>(size);
        for (std::size_t done = 0; fits && done < size;) {
            const ssize_t n = ::write(ends[1], data + done, size - done);
            LV_FUZZ_CHECK(n > 0);
            done += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
        if (fits)
            LV_FUZZ_CHECK(::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO);
        ::close(ends[0]);
        return fits;
    }

    ~PipedStandardInput() { ::dup2(saved_, STDIN_FILENO); ::close(saved_); }

private:
    int saved_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
};

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};

// The picture's size, or nothing when the reader refused the input.
template <class Read>
std::optional<Size> refusedOrRead(Read&& read)
{
    try {
        const lv::Bitmap picture = read();
        return Size{picture.width(), picture.height()};
    } catch (const lv::cli::InputError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    const std::string& path = file.fill(data, size);
    // Every way of reading a file takes the same pictures and refuses the same others.
    const std::optional<Size> read = refusedOrRead([&] { return lv::cli::ReadInputImage(path); });
    for (const int depth : {32, 24, 16})
        LV_FUZZ_CHECK(refusedOrRead([&] { return lv::cli::ReadCaptureImage(path, depth); }) == read);

    PipedStandardInput input;
    if (input.fill(data, size)) {
        const auto piped = refusedOrRead([] { return lv::cli::ReadCaptureImage(std::string(lv::cli::kStandardStream), 24); });
        LV_FUZZ_CHECK(piped == read);
    }
    return 0;
}
