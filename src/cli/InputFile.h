#pragma once
// The bytes of an input file, read-only. A regular file is mapped, not copied:
// its pages are already in the page cache, and a copy would cost a fresh,
// zeroed buffer as large as the file. Anything else (a pipe, a terminal) is
// read into memory. A mapped file that another program shortens while we
// read it ends the process with SIGBUS, as with any program that maps its
// input; nothing of ours is written by then.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lv::cli {

class InputFile {
public:
    // Raises InputError when the file cannot be opened or read, is a folder,
    // or is larger than any picture we take in needs.
    explicit InputFile(const std::string& path);
    ~InputFile();

    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;          // when mapped
    std::vector<std::uint8_t> copy_;   // when read
};

} // namespace lv::cli
