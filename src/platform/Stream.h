#pragma once
// Byte streams: the abstract interface the encoders write through, a file
// stream and a growable memory stream.
//
// Contract: write() hands over up to `count` bytes and returns how many the
// target accepted, without complaining; writeBuffer() insists on all of them
// and raises StreamError("Stream write error") when fewer were accepted.
// read()/readBuffer() work the same way for reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    virtual std::size_t write(const void* data, std::size_t count) = 0;
    virtual std::size_t read(void* data, std::size_t count) = 0;
    virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;

    void writeBuffer(const void* data, std::size_t count);
    void readBuffer(void* data, std::size_t count);
    std::int64_t position() { return seek(0, SeekOrigin::Current); }
    std::int64_t size();
};

// How a file stream comes to its file.
enum class FileCreation {
    ReplaceExisting, // created, or truncated when it exists (through a link too)
    NewOnly,         // created; whatever stands at the path, even a dangling link, is left alone
};

// A file opened for writing and reading, made as `creation` says. The
// descriptor is closed by the destructor on every path.
class FileStream final : public Stream {
public:
    // Raises StreamError when the file cannot be made, FileExistsError when
    // NewOnly finds the path taken.
    explicit FileStream(const std::string& path, FileCreation creation = FileCreation::ReplaceExisting);
    ~FileStream() override;
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void* data, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
    const std::string& path() const { return path_; }
    // Whether a write was refused for want of space (a full disk or quota).
    bool outOfSpace() const { return outOfSpace_; }
    // Whether the path still names this file: an open file goes on taking
    // writes after its folder is removed, or it is renamed, under it.
    bool isAtItsPath() const;

private:
    int fd_ = -1;
    std::string path_;
    bool outOfSpace_ = false;
};

// A stream over a growable byte vector.
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> initial) : data_(std::move(initial)) {}
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void* data, std::size_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::vector<std::uint8_t>& data() { return data_; }

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

} // namespace lv
