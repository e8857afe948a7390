#include "platform/PixelStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using lv::PixelStore;

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPicture1080 = std::size_t{1920} * 1080 * 4;

bool hugePagesOffered()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(f, line);
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

// The AnonHugePages figure of the mapping that holds `address`, in kB; -1 when not found.
long hugePagesKbAt(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("AnonHugePages:", 0) == 0)
            return std::stol(line.substr(14));
    }
    return -1;
}

} // namespace

TEST(PixelStore, FilledCopiedAndMovedStoresHoldTheirOwnBytes)
{
    for (const std::size_t size : {std::size_t{2}, std::size_t{4093}, PixelStore::kMappedFrom, kPicture1080 + 3}) {
        SCOPED_TRACE(size);
        PixelStore a = PixelStore::Filled(size, 0xA5);
        ASSERT_EQ(a.size(), size);
        EXPECT_EQ(a.data()[0], 0xA5);
        EXPECT_EQ(a.data()[size - 1], 0xA5);
        PixelStore b = a;
        b.data()[size - 1] = 7;
        EXPECT_EQ(a.data()[size - 1], 0xA5) << "a copy is deep";
        a = b;
        EXPECT_EQ(a.data()[size - 1], 7);
        EXPECT_NE(a.data(), b.data());
        const std::uint8_t* where = b.data();
        PixelStore c = std::move(b);
        EXPECT_EQ(c.data(), where);
        EXPECT_TRUE(b.empty());
        c.shrink(size / 2 + 1);
        EXPECT_EQ(c.size(), size / 2 + 1);
        EXPECT_EQ(c.data()[0], 0xA5);
    }
    EXPECT_TRUE(PixelStore::Unset(0).empty());
    EXPECT_EQ(PixelStore::Unset(0).data(), nullptr);
}

// A capture narrowed in place (32 to 24 bits) shrinks its store: the bytes
// it keeps stay, and the whole pages past the new end no longer hold memory.
TEST(PixelStore, ShrinkGivesTheTailPagesBack)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    PixelStore picture = PixelStore::Filled(kPicture1080, 0x5A);
    ASSERT_TRUE(picture.isMapped());
    const std::size_t kept = kPicture1080 / 4 * 3 + 5;
    picture.shrink(kept);
    EXPECT_EQ(picture.size(), kept);
    EXPECT_EQ(picture.data()[0], 0x5A);
    EXPECT_EQ(picture.data()[kept - 1], 0x5A);

    const std::size_t from = (kept + page - 1) / page * page;
    const std::size_t span = kPicture1080 - from;
    std::vector<unsigned char> resident((span + page - 1) / page);
    ASSERT_EQ(::mincore(picture.data() + from, span, resident.data()), 0);
    std::size_t stillResident = 0;
    for (const unsigned char r : resident)
        stillResident += r & 1u;
    EXPECT_EQ(stillResident, 0u);
    // The page holding the last kept byte is in use and stays.
    unsigned char last = 0;
    ASSERT_EQ(::mincore(picture.data() + (kept - 1) / page * page, 1, &last), 0);
    EXPECT_EQ(last & 1u, 1u);
}

// A picture-sized block starts on a huge page boundary; given back, it is
// what the next picture of that size gets, with its bytes as they were left
// (Filled fills it again). A far smaller picture does not take it.
TEST(PixelStore, PictureSizedBlocksAreAlignedAndReused)
{
    EXPECT_FALSE(PixelStore::Unset(PixelStore::kMappedFrom - 1).isMapped());
    const std::uint8_t* first = nullptr;
    {
        PixelStore picture = PixelStore::Filled(kPicture1080, 0x11);
        ASSERT_TRUE(picture.isMapped());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(picture.data()) % kHugePage, 0u);
        first = picture.data();
    }
    {
        const PixelStore small = PixelStore::Unset(PixelStore::kMappedFrom);
        EXPECT_NE(small.data(), first) << "a 1 MiB picture pinned an 8 MiB block";
    }
    {
        PixelStore again = PixelStore::Unset(kPicture1080 - 5000);
        EXPECT_EQ(again.data(), first);
        EXPECT_EQ(again.data()[kPicture1080 - 5001], 0x11);
        PixelStore filled = PixelStore::Filled(kPicture1080, 0x22); // another block: the kept one is taken
        EXPECT_NE(filled.data(), first);
        EXPECT_EQ(filled.data()[kPicture1080 - 1], 0x22);
    }
}

TEST(PixelStore, PictureSizedBlocksGetHugePagesWhereOffered)
{
    if (!hugePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off on this machine";
    // 8K at 32 bits: larger than the 32 MB up to which the heap could hold it.
    PixelStore picture = PixelStore::Filled(std::size_t{7680} * 4320 * 4, 1);
    const long kb = hugePagesKbAt(picture.data());
    if (kb == 0)
        GTEST_SKIP() << "no huge page was free";
    EXPECT_GT(kb, 0);
}
