// The GIF file writer: exact bytes of the blocks around the raster data, the
// failure paths and the file output.
#include "GifTestSupport.h"

#include "gif/GIFException.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "support/Decoders.h"
#include "support/Files.h"
#include "support/FillingStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lv::gif::test {
namespace {

using lv::test::DecodedGif;
using lv::test::DecodeWithGiflib;

// Saves small documents and checks the output at fixed offsets, together with the progress events
// and errors raised on the way. A file starts with 13 bytes of signature and screen descriptor;
// without extensions the first 10-byte image descriptor follows at 13, its colour table at 23 and
// the raster data right behind the table. GIFWriterTest records the progress of its own image in
// ProgressEvent entries, while GIFFileTest supplies a scratch folder for tests that write by path.
// Expected sizes and packed bytes are spelled out in the tests, so a layout change has to be made
// here too.
struct ProgressEvent {
    const void* sender;
    TProgressStage stage;
    int percent;
    bool redraw;
    std::string message;
};


class GIFWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the fixture's image reports here; a document made inside a test leaves no events.
        // The rectangle is dropped, as no test looks at it.
        image.ProgressObserver = [this](const void* sender, TProgressStage stage, int percent, bool redraw,
                                     const TGIFRect&, const std::string& message) {
            events.push_back({sender, stage, percent, redraw, message});
        };
    }
    TGIFImage image;
    // Grows across saves, so a test that saves more than once checks it before the next save or
    // clears it.
    std::vector<ProgressEvent> events;
};

TEST_F(GIFWriterTest, EmptyCaptureIsFourteenBytes)
{
    lv::Bitmap empty;
    image.AssignBitmap(empty);
    const Bytes file = Save(image);
    // Six signature bytes, seven of screen descriptor with zero width and height, then the trailer
    // 0x3B. The top bit of 0x77 is clear: no global colour table.
    const Bytes expected = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0x77, 0, 0, 0x3B};
    EXPECT_EQ(file, expected);
}

TEST_F(GIFWriterTest, DocumentWithoutFramesFailsBeforeTheFirstByte)
{
    lv::MemoryStream out;
    try {
        image.SaveToStream(out);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    EXPECT_TRUE(out.data().empty());
    // Starting is paired with Ending on failure too, and an Ending at 0 percent marks the save
    // that did not finish.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].stage, TProgressStage::Starting);
    EXPECT_EQ(events[1].stage, TProgressStage::Ending);
    EXPECT_EQ(events[1].percent, 0);
    EXPECT_TRUE(events[1].redraw);
}

TEST_F(GIFWriterTest, CaptureFileLayout)
{
    image.AddFrame(MakeFrame(image, 97, 31, 256));
    const Bytes file = Save(image);
    // Sizes are little-endian: 61 00 is 97 and 1F 00 is 31. In the last byte, 0x80 announces a
    // local colour table and the low bits, 7, give it 2^(7+1) = 256 entries.
    EXPECT_EQ(HexBytes(file, 0, 23), "47 49 46 38 37 61 61 00 1F 00 77 00 00 2C 00 00 00 00 61 00 1F 00 87");
    for (int i = 0; i < 256; ++i) {
        const TGIFColor c = TestColor(i);
        // The colour value keeps red in its low byte, and the file stores red, green, blue.
        ASSERT_EQ(file[23 + 3 * i], static_cast<std::uint8_t>(c)) << i;
        ASSERT_EQ(file[24 + 3 * i], static_cast<std::uint8_t>(c >> 8)) << i;
        ASSERT_EQ(file[25 + 3 * i], static_cast<std::uint8_t>(c >> 16)) << i;
    }
    const RasterData raster = ParseRaster(file, 791);
    EXPECT_EQ(raster.minCodeSize, 8);
    // endOffset lies just past the raster's terminator, so only the trailer may follow.
    EXPECT_EQ(raster.endOffset, file.size() - 1);
    EXPECT_EQ(file.back(), 0x3B);
}

TEST_F(GIFWriterTest, OnePixelCaptureStillCarriesAFullTable)
{
    // The table follows the frame's colour count, not the colours its pixels use.
    image.AddFrame(MakeFrame(image, 1, 1, 256));
    const Bytes file = Save(image);
    EXPECT_EQ(file[10], 0x77);
    EXPECT_EQ(file[22], 0x87);
    EXPECT_EQ(ParseRaster(file, 23 + 768).endOffset, file.size() - 1);
}

TEST_F(GIFWriterTest, ColourTableIsPaddedToAPowerOfTwo)
{
    struct Case {
        int colors;
        int sizeField; // bits 2-0 of both packed bytes
        int entries;   // entries written
    };
    // A size field n stands for 2^(n+1) entries: 5 colours need n = 2, which gives 8 entries, the
    // last 3 of them zero padding.
    const Case cases[] = {{1, 0, 2}, {2, 0, 2}, {3, 1, 4}, {4, 1, 4}, {5, 2, 8}, {17, 4, 32}, {129, 7, 256}, {256, 7, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        TGIFImage doc;
        doc.AddFrame(MakeFrame(doc, 5, 3, c.colors));
        const Bytes file = Save(doc);
        EXPECT_EQ(file[10], static_cast<std::uint8_t>(c.sizeField << 4 | c.sizeField));
        EXPECT_EQ(file[22], static_cast<std::uint8_t>(0x80 | c.sizeField));
        for (int i = c.colors; i < c.entries; ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(file[23 + 3 * i + k], 0) << "padding entry " << i;
        const RasterData raster = ParseRaster(file, 23 + 3 * static_cast<std::size_t>(c.entries));
        // GIF allows no code size below 2, so one or two colours, with a size field of 0, still
        // give 2 instead of 1.
        EXPECT_EQ(raster.minCodeSize, std::max(2, c.sizeField + 1));
        EXPECT_EQ(raster.endOffset + 1, file.size());
    }
}

TEST_F(GIFWriterTest, FrameWithoutColoursUsesTheDocumentDepth)
{
    image.AddFrame(MakeFrame(image, 4, 4, 16));
    auto bare = std::make_unique<TGIFSubImage>(image);
    bare->SetPlacement(0, 0, 2, 2);
    // Four indices for the 2x2 placement; 15 is the highest that the 4 bits taken from the
    // 16-colour frame can hold.
    bare->PixelIndices() = {15, 0, 3, 9};
    image.AddFrame(std::move(bare));
    const Bytes file = Save(image);
    // First frame: descriptor at 13, 16-entry table, raster.
    const RasterData first = ParseRaster(file, 13 + 10 + 48);
    const std::size_t second = first.endOffset;
    // The packed byte is 0, meaning no local table, so the raster starts directly after these 10
    // bytes.
    EXPECT_EQ(HexBytes(file, second, 10), "2C 00 00 00 00 02 00 02 00 00");
    const RasterData bareRaster = ParseRaster(file, second + 10);
    EXPECT_EQ(bareRaster.minCodeSize, 4);
    EXPECT_EQ(bareRaster.endOffset + 1, file.size());
}

TEST_F(GIFWriterTest, ExtensionMakesTheFile89a)
{
    struct Comment final : TGIFExtension {
        using TGIFExtension::TGIFExtension;
        void SaveToStream(lv::Stream& s) override
        {
            // A comment extension: introducer, label, a length of 2, the text and the block
            // terminator.
            const std::uint8_t block[] = {0x21, 0xFE, 0x02, 'h', 'i', 0x00};
            s.writeBuffer(block, sizeof block);
        }
    };
    auto frame = MakeFrame(image, 3, 2, 2);
    frame->Extensions().Add(std::make_unique<Comment>(image));
    image.AddFrame(std::move(frame));
    const Bytes file = Save(image);
    EXPECT_EQ(HexBytes(file, 0, 6), "47 49 46 38 39 61");
    // The extension goes before the descriptor of its frame, moving the 2C from offset 13 to 19.
    EXPECT_EQ(HexBytes(file, 13, 7), "21 FE 02 68 69 00 2C");
    const DecodedGif decoded = DecodeWithGiflib(file);
    EXPECT_EQ(decoded.frames, 1);
}

TEST_F(GIFWriterTest, WritingTwiceGivesTheSameBytesAndProgress)
{
    image.AddFrame(MakeFrame(image, 20, 10, 7));
    image.AddFrame(MakeFrame(image, 10, 10, 3, 2));
    const Bytes first = Save(image);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].stage, TProgressStage::Starting);
    // One event per finished frame, so two frames report 50 and then 100 percent.
    EXPECT_EQ(events[1].percent, 50);
    EXPECT_EQ(events[1].sender, &image.Images());
    EXPECT_EQ(events[2].percent, 100);
    EXPECT_EQ(events[3].stage, TProgressStage::Ending);
    EXPECT_EQ(events[3].percent, 100);
    EXPECT_TRUE(events[3].redraw);
    EXPECT_EQ(events[3].message, "Saving...");
    // Saving must leave no state behind that changes the next save. This comes last because it
    // appends four more events.
    EXPECT_EQ(Save(image), first);
}

TEST_F(GIFWriterTest, StreamFailingAnywhereRaisesStreamWriteError)
{
    image.AddFrame(MakeFrame(image, 40, 30, 256));
    const Bytes full = Save(image);
    // Cuts the output at every length short of the whole file, down to the one where only the
    // trailer is missing.
    for (std::size_t limit = 0; limit < full.size(); ++limit) {
        SCOPED_TRACE(limit);
        events.clear();
        lv::test::FillingStream sink(limit);
        try {
            image.SaveToStream(sink);
            FAIL() << "a short write was reported as success";
        } catch (const lv::StreamError& e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().stage, TProgressStage::Ending);
        // Holds even for the late cuts, where the only frame was already written in full.
        EXPECT_EQ(events.back().percent, 0);
        // What did go out is the start of the real file.
        EXPECT_TRUE(std::equal(sink.data().begin(), sink.data().end(), full.begin()));
    }
}

TEST_F(GIFWriterTest, GoldenBytesOfAFixedImage)
{
    // Any change to a single output byte shows here.
    image.AddFrame(MakeFrame(image, 97, 31, 256, 12345));
    const Bytes file = Save(image);
    // The size is checked apart from the hash, so a changed length can be told from changed
    // content. Altering MakeFrame's pixels or colours moves both expectations as well.
    EXPECT_EQ(file.size(), 3371u);
    EXPECT_EQ(Fnv1a(file), 0x2fcab2bac9e465f4ull);
}

class GIFFileTest : public ::testing::Test {
protected:
    lv::test::ScratchDir scratch;
    // Refers into scratch, which must stay declared first because members are initialised in
    // declaration order.
    const std::filesystem::path& dir = scratch.dir();
};

TEST_F(GIFFileTest, WriteToFileReplacesAnExistingFile)
{
    const auto path = dir / "captura.gif";
    // The old content is longer than the new GIF, so a write that did not truncate would leave a
    // tail of x bytes.
    lv::test::WriteFile(path.string(), Bytes(10000, 'x'));
    TGIFImage image;
    image.AddFrame(MakeFrame(image, 13, 7, 5));
    image.WriteToFile(path.string());
    EXPECT_EQ(lv::test::ReadFile(path.string()), Save(image));
}

TEST_F(GIFFileTest, WriteToFileIntoAMissingFolderFailsClearly)
{
    TGIFImage image;
    image.AddFrame(MakeFrame(image, 2, 2, 2));
    const auto path = dir / "no-such-folder" / "x.gif";
    try {
        image.WriteToFile(path.string());
        FAIL() << "no error";
    } catch (const lv::StreamError& e) {
        // The message must name the path that could not be opened.
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GIFFileTest, WriteToAFullDiskRaisesStreamWriteError)
{
    // On Linux this device refuses writes as if the disk were full. With buffered output, a file
    // this small may reach it only on flushing, so an error there counts too.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TGIFImage image;
    image.AddFrame(MakeFrame(image, 13, 7, 5));
    try {
        image.WriteToFile("/dev/full");
        FAIL() << "a full disk went unnoticed";
    } catch (const lv::StreamError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

TEST_F(GIFFileTest, DocumentWithoutFramesLeavesAnEmptyFile)
{
    TGIFImage image;
    const auto path = dir / "empty.gif";
    // The file is created before the document is checked, so the exception leaves it behind with
    // no bytes in it.
    EXPECT_THROW(image.WriteToFile(path.string()), GIFException);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

} // namespace
} // namespace lv::gif::test
