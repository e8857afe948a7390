#pragma once
// The bytes of an input file, read-only. A regular file is read whole, in one
// call, into a buffer of its size: streaming a picture out of mapped page-cache
// pages measured several times slower than the copy plus a pass over the copy.
// Anything else (a pipe, a terminal) is read in chunks until it ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lv::cli {

class InputFile {
public:
    // Raises InputError when the file cannot be opened or read, is a folder,
    // or is larger than any picture we take in needs.
    explicit InputFile(const std::string& path);

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> whole_; // a regular file
    std::vector<std::uint8_t> copy_;        // anything else
};

} // namespace lv::cli
