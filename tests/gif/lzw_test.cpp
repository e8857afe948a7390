// The LZW encoder, its string table and the sub-block writer, checked byte by
// byte against worked examples and code by code with a decoder-side reader.
#include "GifTestSupport.h"

#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "gif/GIFHashTable.h"
#include "gif/GIFStream.h"
#include "support/FillingStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace lv::gif::test {
namespace {

Bytes EncodeLZW(int bitsPerPixel, int width, int height, const Bytes& pixels, int colors, bool interlaced = false)
{
    lv::MemoryStream out;
    TLZWEncoder encoder;
    encoder.EncodeRaster(out, bitsPerPixel, width, height, interlaced, pixels.data(), colors);
    return out.data();
}

std::vector<int> Values(const std::vector<Code>& codes)
{
    std::vector<int> v;
    for (const Code& c : codes)
        v.push_back(c.value);
    return v;
}

struct WorkedExample {
    const char* name;
    int bits, width, height, colors;
    Bytes pixels;
    std::vector<int> codes;
    Bytes raster;
};

TEST(LZWEncoder, ReproducesTheWorkedExamplesByteForByte)
{
    const WorkedExample cases[] = {
        {"2x2 of index 0, 256 colours", 8, 2, 2, 256, {0, 0, 0, 0}, {256, 0, 258, 0, 257},
            {0x08, 0x06, 0x00, 0x01, 0x08, 0x04, 0x10, 0x10, 0x00}},
        {"1x1 of index 5, 256 colours", 8, 1, 1, 256, {5}, {256, 5, 257}, {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00}},
        {"2x1 of 1 then 0, 2 colours", 1, 2, 1, 2, {1, 0}, {4, 1, 0, 5}, {0x02, 0x02, 0x0C, 0x0A, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes raster = EncodeLZW(c.bits, c.width, c.height, c.pixels, c.colors);
        EXPECT_EQ(HexBytes(raster, 0, raster.size()), HexBytes(c.raster, 0, c.raster.size()));
        EXPECT_EQ(Values(ParseRaster(raster, 0).codes), c.codes);
    }
}

TEST(LZWEncoder, SmallTablesUseMinimumCodeSizeTwo)
{
    // 1 and 2 colours both give code size 2, Clear 4, End 5, 3-bit codes.
    for (int bits : {0, 1}) {
        SCOPED_TRACE(bits);
        const RasterData r = ParseRaster(EncodeLZW(bits, 3, 1, {0, 0, 0}, 2), 0);
        EXPECT_EQ(r.minCodeSize, 2);
        ASSERT_FALSE(r.codes.empty());
        EXPECT_EQ(r.codes.front().value, 4);
        EXPECT_EQ(r.codes.back().value, 5);
        for (const Code& c : r.codes)
            EXPECT_EQ(c.width, 3);
    }
}

TEST(LZWEncoder, WidthGrowsAfterTheFirst256CodesOfAUniformFrame)
{
    const Bytes pixels(300 * 300, 7);
    const RasterData r = ParseRaster(EncodeLZW(8, 300, 300, pixels, 256), 0);
    ASSERT_GT(r.codes.size(), 257u);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(r.codes[i].width, 9) << "code " << i;
    EXPECT_EQ(r.codes[256].width, 10);
}

TEST(LZWEncoder, FullTableIsClearedAfterCode4094AtTwelveBits)
{
    // Noise fills the table quickly. Between two Clear codes there are 3837
    // codes that added entries 258..4094 and the one after which the table
    // was found full; the Clear code goes out 12 bits wide and the next code
    // at 9 bits.
    TGIFImage image;
    auto frame = MakeFrame(image, 200, 200, 256, 42);
    const RasterData r = ParseRaster(EncodeLZW(8, 200, 200, frame->PixelIndices(), 256), 0);
    std::vector<std::size_t> clears;
    for (std::size_t i = 0; i < r.codes.size(); ++i)
        if (r.codes[i].value == 256)
            clears.push_back(i);
    ASSERT_GE(clears.size(), 3u);
    for (std::size_t k = 1; k + 1 < clears.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(clears[k] - clears[k - 1] - 1, 3838u);
        EXPECT_EQ(r.codes[clears[k]].width, 12);
        EXPECT_EQ(r.codes[clears[k] + 1].width, 9);
        EXPECT_EQ(r.codes[clears[k] - 1].width, 12);
    }
    EXPECT_EQ(r.codes.back().value, 257);
}

TEST(LZWEncoder, SmallCodeSizeTableFillsAndClearsToo)
{
    // With 4 colours the table spans codes 6..4094, more than one hash cycle
    // of slots can hold; the stream must still end and decode.
    TGIFImage image;
    auto frame = MakeFrame(image, 400, 300, 4, 9);
    const RasterData r = ParseRaster(EncodeLZW(2, 400, 300, frame->PixelIndices(), 4), 0);
    int clears = 0;
    for (const Code& c : r.codes)
        clears += c.value == 4;
    EXPECT_GE(clears, 2);
    EXPECT_EQ(r.codes.back().value, 5);
}

// The codes a plain LZW encoder sends: a map from (prefix, pixel) to code, one
// lookup per pixel, the table cleared instead of taking code 4095.
std::vector<int> TextbookCodes(int minCodeSize, const Bytes& pixels)
{
    const int clear = 1 << minCodeSize;
    std::map<std::pair<int, int>, int> table;
    std::vector<int> codes{clear};
    int next = clear + 2;
    int match = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const int pixel = pixels[i];
        if (const auto found = table.find({match, pixel}); found != table.end()) {
            match = found->second;
            continue;
        }
        codes.push_back(match);
        if (next > 4094) {
            codes.push_back(clear);
            table.clear();
            next = clear + 2;
        } else {
            table[{match, pixel}] = next++;
        }
        match = pixel;
    }
    codes.push_back(match);
    codes.push_back(clear + 1);
    return codes;
}

// Runs of one index, long and short, over and over: the encoder takes the
// repetitions it already knows in one step, and must still send exactly the
// codes of the pixel-by-pixel walk, through several table clears.
TEST(LZWEncoder, RunsGiveTheCodesOfAPixelByPixelWalk)
{
    struct Case {
        const char* name;
        int bits, colors, width, height;
        std::size_t longestRun;
    };
    const Case cases[] = {
        {"256 colours, runs up to 3000", 8, 256, 1920, 200, 3000},
        {"4 colours, runs up to 40", 2, 4, 641, 301, 40},
        {"2 colours, runs up to 9", 1, 2, 997, 301, 9},
        {"1 pixel wide", 8, 256, 1, 60001, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels;
        std::uint32_t state = 12345;
        auto random = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
        const std::size_t total = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
        while (pixels.size() < total) {
            // A few indices come back often, so that their runs grow long entries.
            const auto index = static_cast<std::uint8_t>(random() % (random() % 4 == 0 ? c.colors : std::min(c.colors, 3)));
            const std::size_t length = 1 + random() % (random() % 5 == 0 ? c.longestRun : 4);
            pixels.insert(pixels.end(), std::min(length, total - pixels.size()), index);
        }
        const Bytes raster = EncodeLZW(c.bits, c.width, c.height, pixels, c.colors);
        const std::vector<int> codes = Values(ParseRaster(raster, 0).codes);
        EXPECT_EQ(codes, TextbookCodes(raster[0], pixels));
        EXPECT_GT(std::count(codes.begin(), codes.end(), 1 << raster[0]), 1) << "no table clear was reached";
    }
}

TEST(LZWEncoder, EveryBlockButTheLastHolds255Bytes)
{
    TGIFImage image;
    auto frame = MakeFrame(image, 97, 31, 256, 3);
    const RasterData r = ParseRaster(EncodeLZW(8, 97, 31, frame->PixelIndices(), 256), 0);
    ASSERT_GT(r.blockSizes.size(), 2u);
    for (std::size_t i = 0; i + 1 < r.blockSizes.size(); ++i)
        EXPECT_EQ(r.blockSizes[i], 255);
    EXPECT_GE(r.blockSizes.back(), 1);
    EXPECT_LE(r.blockSizes.back(), 255);
}

TEST(LZWEncoder, CodeStreamOfExactly255BytesEndsWithoutAnEmptyBlock)
{
    // Find a noise frame whose code stream is exactly one block long.
    TGIFImage image;
    for (int width = 150; width < 300; ++width) {
        auto frame = MakeFrame(image, width, 1, 256, 5);
        const Bytes raster = EncodeLZW(8, width, 1, frame->PixelIndices(), 256);
        const RasterData r = ParseRaster(raster, 0);
        if (r.codeBytes.size() != 255)
            continue;
        ASSERT_EQ(raster.size(), 1u + 1 + 255 + 1);
        EXPECT_EQ(raster[1], 0xFF);
        EXPECT_EQ(raster.back(), 0x00);
        return;
    }
    FAIL() << "no frame width gave a code stream of 255 bytes";
}

TEST(LZWEncoder, InterlacedFrameIsWalkedInPassOrder)
{
    // Rows 0, 2, 1 of a 1-pixel-wide frame: indices 0, 2, 1 with 4 colours.
    const RasterData r = ParseRaster(EncodeLZW(2, 1, 3, {0, 1, 2}, 4, true), 0);
    EXPECT_EQ(Values(r.codes), (std::vector<int>{4, 0, 2, 1, 5}));
}

TEST(LZWEncoder, IndexOutsideTheTableFailsWhereItIsReached)
{
    lv::MemoryStream out;
    TLZWEncoder encoder;
    const Bytes pixels = {0, 1, 2, 3, 4, 1};
    try {
        encoder.EncodeRaster(out, 2, 6, 1, false, pixels.data(), 4);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color not in color table");
    }
    // The partial block went out; no terminator followed it.
    const Bytes& data = out.data();
    ASSERT_GE(data.size(), 3u);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[1] + 2u, data.size());

    // The first pixel is checked as well.
    lv::MemoryStream out2;
    const Bytes first = {9};
    EXPECT_THROW(encoder.EncodeRaster(out2, 2, 1, 1, false, first.data(), 4), GIFException);
}

TEST(HashTable, NextSlotDoublesModulo8009)
{
    EXPECT_EQ(THashTable::NextSlot(0), 8008u);
    EXPECT_EQ(THashTable::NextSlot(1), 2u);
    EXPECT_EQ(THashTable::NextSlot(4004), 8008u);
    EXPECT_EQ(THashTable::NextSlot(4005), 1u);
    EXPECT_EQ(THashTable::NextSlot(8008), 8007u);
    EXPECT_EQ(THashTable::PrimarySlot(0x12345), (0x12345u ^ 0x1234u) % 8009u);
}

TEST(HashTable, ProbeEndsWhenItsDoublingCycleIsFull)
{
    // Fill every slot of the doubling cycle through slot 1 (4004 slots), then
    // insert and look up keys whose probe starts in that cycle.
    std::set<std::uint32_t> cycle;
    for (std::uint32_t s = 1; cycle.insert(s).second; s = THashTable::NextSlot(s)) {
    }
    ASSERT_EQ(cycle.size(), 4004u);

    THashTable table;
    std::vector<std::uint32_t> keys;
    for (std::uint32_t key = 0; keys.size() < cycle.size() + 20 && key < (1u << 20) - 1; ++key)
        if (cycle.count(THashTable::PrimarySlot(key)))
            keys.push_back(key);
    ASSERT_EQ(keys.size(), cycle.size() + 20);
    for (std::size_t i = 0; i < keys.size(); ++i)
        table.InsertCode(keys[i], static_cast<int>(i % 4096));
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(table.LookupCode(keys[i]), static_cast<int>(i % 4096)) << i;
    // A key that is absent is reported absent.
    std::uint32_t absent = keys.back() + 1;
    while (!cycle.count(THashTable::PrimarySlot(absent)))
        ++absent;
    EXPECT_EQ(table.LookupCode(absent), THashTable::kNotFound);
    table.ClearSlots();
    EXPECT_EQ(table.LookupCode(keys.front()), THashTable::kNotFound);
}

TEST(GIFWriter, CutsBytesIntoSubBlocks)
{
    struct Case {
        std::size_t bytes;
        std::vector<int> blocks;
    };
    const Case cases[] = {{1, {1}}, {254, {254}}, {255, {255}}, {256, {255, 1}}, {510, {255, 255}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        lv::MemoryStream target;
        {
            TGIFWriter writer(target);
            Bytes payload(c.bytes);
            for (std::size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<std::uint8_t>(i * 13);
            // Mixed: single bytes and a block write.
            std::size_t i = 0;
            for (; i < payload.size() / 3; ++i)
                writer.PutByte(payload[i]);
            writer.write(payload.data() + i, payload.size() - i);
            writer.Finish();
        }
        Bytes withTerminator = target.data();
        withTerminator.insert(withTerminator.begin(), 8);
        withTerminator.push_back(0);
        const RasterData r = ParseRaster(withTerminator, 0);
        EXPECT_EQ(r.blockSizes, c.blocks);
        ASSERT_EQ(r.codeBytes.size(), c.bytes);
        for (std::size_t i = 0; i < c.bytes; ++i)
            ASSERT_EQ(r.codeBytes[i], static_cast<std::uint8_t>(i * 13));
    }
}

TEST(GIFWriter, RefusesReadingAndSeeking)
{
    lv::MemoryStream target;
    TGIFWriter writer(target);
    std::uint8_t b = 0;
    EXPECT_THROW(writer.read(&b, 1), lv::StreamError);
    EXPECT_THROW(writer.seek(0, lv::SeekOrigin::Begin), lv::StreamError);
}

TEST(GIFWriter, ShortWriteOfABlockRaisesStreamWriteError)
{
    lv::test::FillingStream target(100);
    TGIFWriter writer(target);
    const Bytes payload(300, 1);
    try {
        writer.write(payload.data(), payload.size());
        FAIL() << "no error";
    } catch (const lv::StreamError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

} // namespace
} // namespace lv::gif::test
