#include "platform/BufferedOutput.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "support/FillingStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lv;
using lv::test::FillingStream;

TEST(Stream, ShortWriteRaisesStreamWriteError)
{
    FillingStream disk(3);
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
    const lv::test::ScratchDir dir;
    const auto path = dir.path("stream.bin");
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
    EXPECT_THROW(FileStream("/nonexistent-dir/x.bin"), StreamError);
}

// A new-only file stream leaves alone whatever stands at its path: a file, a
// directory, a link to a file, a link to nowhere. Nothing is opened, created
// or truncated, and the caller can tell "taken" from other failures.
TEST(Stream, NewOnlyFileStreamNeverTakesAnExistingPath)
{
    namespace fs = std::filesystem;
    const lv::test::ScratchDir scratch;
    const fs::path& dir = scratch.dir();
    fs::create_directories(dir / "folder");
    auto writeText = [](const fs::path& p, const char* text) {
        FileStream f(p.string());
        f.writeBuffer(text, std::strlen(text));
    };
    writeText(dir / "file", "keep");
    fs::create_symlink(dir / "file", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    for (const char* name : {"file", "folder", "link", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(FileStream((dir / name).string(), FileCreation::NewOnly), FileExistsError);
    }
    EXPECT_EQ(fs::file_size(dir / "file"), 4u);
    EXPECT_FALSE(fs::exists(dir / "nowhere")) << "created through the dangling link";
    // A missing folder is a failure of its own kind.
    try {
        FileStream((dir / "missing" / "x").string(), FileCreation::NewOnly);
        ADD_FAILURE() << "no error";
    } catch (const FileExistsError&) {
        ADD_FAILURE() << "a missing folder is no taken name";
    } catch (const StreamError&) {
    }
    {
        FileStream made((dir / "new").string(), FileCreation::NewOnly);
        made.writeBuffer("ab", 2);
        EXPECT_EQ(made.size(), 2);
    }
}

// Why a file's write fell short, for the message: a full device says so, an
// other refusal (a closed pipe) does not.
TEST(Stream, AFileStreamKnowsAFullDiskFromOtherRefusals)
{
    FileStream full("/dev/full");
    EXPECT_FALSE(full.outOfSpace());
    EXPECT_THROW(full.writeBuffer("ab", 2), StreamError);
    EXPECT_TRUE(full.outOfSpace());

    const lv::test::ScratchDir dir;
    FileStream fine(dir.path("fine.bin"));
    fine.writeBuffer("ab", 2);
    EXPECT_FALSE(fine.outOfSpace());
}

// An open file takes writes after its folder is gone: whether it is still
// where it was made is asked of the path.
TEST(Stream, AFileStreamTellsWhetherItIsStillAtItsPath)
{
    namespace fs = std::filesystem;
    const lv::test::ScratchDir scratch;
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> change;
        bool stays;
    };
    const Case cases[] = {
        {"left alone", [](const fs::path&) {}, true},
        {"its folder removed", [](const fs::path& folder) { fs::remove_all(folder); }, false},
        {"its folder renamed", [](const fs::path& folder) { fs::rename(folder, folder.string() + "-moved"); }, false},
        {"another file put in its place",
            [](const fs::path& folder) {
                fs::remove(folder / "f.bin");
                FileStream((folder / "f.bin").string()).writeBuffer("x", 1);
            },
            false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = scratch.dir() / ("d" + std::to_string(++n));
        fs::create_directories(folder);
        FileStream file((folder / "f.bin").string(), FileCreation::NewOnly);
        file.writeBuffer("ab", 2);
        c.change(folder);
        EXPECT_NO_THROW(file.writeBuffer("cd", 2)); // the system takes it all the same
        EXPECT_EQ(file.isAtItsPath(), c.stays);
    }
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

// Writes of every size around the buffer's capacity reach the target whole and
// in order, however they straddle a full buffer.
TEST(BufferedOutput, PassesEveryByteOnInOrder)
{
    MemoryStream target;
    std::vector<std::uint8_t> expected;
    {
        BufferedOutput out(target, 8);
        std::uint8_t next = 0;
        for (const std::size_t size : {1u, 7u, 8u, 9u, 3u, 0u, 16u, 2u, 8u}) {
            std::vector<std::uint8_t> chunk(size);
            for (auto& b : chunk)
                b = next++;
            out.writeBuffer(chunk.data(), chunk.size());
            expected.insert(expected.end(), chunk.begin(), chunk.end());
        }
        out.flush();
        EXPECT_EQ(target.data(), expected);
        out.writeBuffer("z", 1); // left for the destructor
    }
    expected.push_back('z');
    EXPECT_EQ(target.data(), expected);
}

TEST(BufferedOutput, RefusedBytesRaiseStreamWriteError)
{
    struct Case {
        std::size_t room;
        std::size_t capacity;
    };
    for (const Case c : {Case{0, 4}, Case{5, 4}, Case{9, 4}, Case{11, 64}}) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << ", capacity " << c.capacity);
        FillingStream disk(c.room);
        BufferedOutput out(disk, c.capacity);
        std::string caught;
        try {
            for (int i = 0; i < 6; ++i)
                out.writeBuffer("abc", 3);
            out.flush();
        } catch (const StreamError& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, "Stream write error");
        EXPECT_THROW(out.flush(), StreamError); // the refusal sticks
    }
}

// When the writer fails for its own reasons, what it wrote before still
// reaches the target.
TEST(BufferedOutput, KeepsWhatWasWrittenWhenTheWriterFails)
{
    MemoryStream target;
    try {
        BufferedOutput out(target);
        out.writeBuffer("GIF87a", 6);
        throw std::runtime_error("encoder failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(std::string(target.data().begin(), target.data().end()), "GIF87a");
    MemoryStream other;
    BufferedOutput out(other);
    char byte = 0;
    EXPECT_THROW(out.read(&byte, 1), StreamError);
    EXPECT_THROW(out.seek(0, SeekOrigin::Begin), StreamError);
}
