#include "platform/Errors.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace lv;

namespace {
// A stream that takes at most `room` bytes, like a disk that fills up.
class FullDisk : public Stream {
public:
    explicit FullDisk(std::size_t room) : room_(room) {}
    std::size_t write(const void*, std::size_t count) override
    {
        const std::size_t n = count < room_ ? count : room_;
        room_ -= n;
        return n;
    }
    std::size_t read(void*, std::size_t) override { return 0; }
    std::int64_t seek(std::int64_t, SeekOrigin) override { return 0; }

private:
    std::size_t room_;
};
} // namespace

TEST(Stream, ShortWriteRaisesStreamWriteError)
{
    FullDisk disk(3);
    EXPECT_NO_THROW(disk.writeBuffer("ab", 2));
    try {
        disk.writeBuffer("cd", 2);
        FAIL();
    } catch (const StreamError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

TEST(Stream, FileStreamTruncatesAndReadsBack)
{
    const auto path = (std::filesystem::temp_directory_path() / "lv_stream_test.bin").string();
    {
        FileStream f(path);
        f.writeBuffer("hello world", 11);
    }
    {
        FileStream f(path); // truncates
        f.writeBuffer("hi", 2);
        EXPECT_EQ(f.size(), 2);
        f.seek(0, SeekOrigin::Begin);
        char buf[3] = {};
        f.readBuffer(buf, 2);
        EXPECT_STREQ(buf, "hi");
    }
    std::filesystem::remove(path);
    EXPECT_THROW(FileStream("/nonexistent-dir/x.bin"), StreamError);
}

TEST(Stream, MemoryStreamGrowsAndSeeks)
{
    MemoryStream m;
    m.writeBuffer("abcdef", 6);
    m.seek(2, SeekOrigin::Begin);
    m.writeBuffer("XY", 2);
    EXPECT_EQ(std::string(m.data().begin(), m.data().end()), "abXYef");
    m.seek(0, SeekOrigin::End);
    char c;
    EXPECT_EQ(m.read(&c, 1), 0u);
    EXPECT_THROW(m.readBuffer(&c, 1), StreamError);
}
