// The pictures `lentevisor-cli convert` reads (PPM P6 and P3, PNG), read as
// the program reads them: from a file, whole or in pieces, and from standard
// input when it is a pipe; for each depth a capture may have. A refusal
// (InputError) is an answer; a crash or a sanitizer report is a fault.
// libpng stops at the first chunk whose checksum is wrong, which is where
// most changes to a PNG land: each PNG is also read with its checksums set
// right, so that the changes reach the pixels.
#include "cli/CliOptions.h"
#include "cli/ImageInput.h"
#include "fuzz/FuzzInput.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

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

// The PNG with the checksum of every whole chunk set right; empty when the
// input is no PNG or every checksum was right already.
std::vector<std::uint8_t> withChecksumsSet(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return {};
    std::vector<std::uint8_t> fixed(data, data + size);
    bool changed = false;
    for (std::size_t pos = 8; size - pos >= 12;) {
        const std::uint32_t length = std::uint32_t{data[pos]} << 24 | std::uint32_t{data[pos + 1]} << 16
            | std::uint32_t{data[pos + 2]} << 8 | data[pos + 3];
        if (length > size - pos - 12)
            break;
        const auto crc = static_cast<std::uint32_t>(::crc32(0, data + pos + 4, static_cast<uInt>(length + 4)));
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
            changed |= fixed[pos + 8 + length + i] != byte;
            fixed[pos + 8 + length + i] = byte;
        }
        pos += 12 + length;
    }
    return changed ? fixed : std::vector<std::uint8_t>();
}

void readEveryWay(const std::uint8_t* data, std::size_t size)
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readEveryWay(data, size);
    if (const std::vector<std::uint8_t> fixed = withChecksumsSet(data, size); !fixed.empty())
        readEveryWay(fixed.data(), fixed.size());
    return 0;
}
