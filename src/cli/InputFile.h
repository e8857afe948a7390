#pragma once
// An input file, read-only. A regular file can be read piecewise at any
// offset, so that a picture is decoded as it comes in, without a copy of the
// whole file; or read whole, in one call, into a buffer of its size.
// Anything else (a pipe, a terminal, a device) is read in order and kept as it
// comes in, and only as far as it is asked for: a device that never ends
// (/dev/zero) is read no further than the picture's header says.
// The name "-" is standard input, of whichever kind it is; a regular file
// there is read from where it stands.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lv::cli {

class InputFile {
public:
    // Raises InputError when the file cannot be opened, is a folder, or is
    // larger than any picture we take in needs.
    explicit InputFile(const std::string& path);
    ~InputFile();

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }
    // The file as messages name it: its path in quotes, or "standard input".
    const std::string& name() const { return name_; }

    // True for a regular file: readAt() and size() work.
    bool seekable() const { return seekable_; }
    // The size the file had when it was opened (from where it stood).
    std::uint64_t size() const { return size_; }
    // Reads up to `count` bytes at `offset`; fewer only where the file ends.
    // Raises InputError on a read error.
    std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) const;

    // Reads at `offset` what one read gives, up to `count` bytes: at least one
    // byte unless the file ends there. Any file; a pipe is not waited on for
    // more than it has. Raises InputError.
    std::size_t readSome(std::uint64_t offset, std::uint8_t* buffer, std::size_t count);

    // Not a regular file: its first `length` bytes, fewer where it ends.
    // Raises InputError.
    std::span<const std::uint8_t> streamStart(std::uint64_t length);

    // The whole file, read on the first call. Raises InputError.
    std::span<const std::uint8_t> bytes();

private:
    std::string path_;
    std::string name_;
    int fd_ = -1;
    std::uint64_t start_ = 0; // where the file's contents begin: standard input may stand past 0
    bool seekable_ = false;
    std::uint64_t size_ = 0;
    bool read_ = false;
    std::unique_ptr<std::uint8_t[]> whole_; // a regular file, read whole
    std::vector<std::uint8_t> copy_;        // anything else: what has come in so far
    bool ended_ = false;                    // anything else: nothing more will come
    std::span<const std::uint8_t> bytes_;
};

} // namespace lv::cli
