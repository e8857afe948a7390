/*
 * Checks the octree that picks a palette for an image. Colours go in through ScanImage or one at a
 * time through AddColor, leaves are merged whenever they exceed the limit, and ExtractColors gives
 * the average of each leaf in tree order. A plain octree written here serves as the reference for
 * noisy images, while small hand-worked inputs fix the child order, the merge order, the rounding
 * and the refusals.
 */
#include "gif/ColorQuantizer.h"
#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "gif_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace lv;
using namespace lv::gif;
using namespace lv::gif::testing;

namespace {

TPalette asPalette(const std::vector<RGBQuad>& quads)
{
    TPalette p;
    for (const RGBQuad& q : quads) {
        EXPECT_EQ(q.reserved, 0);
        p.push_back({q.red, q.green, q.blue});
    }
    return p;
}

// The pixel count must be a multiple of the width, since the height comes from an integer
// division: 15 pixels at width 5 make three rows.
TPalette scan(const std::vector<TPaletteEntry>& pixels, int width, int limit, int depth = 8)
{
    Bitmap b = make24(width, static_cast<int>(pixels.size()) / width, pixels);
    TDIBReader reader(b, PixelFormat::Bits24);
    TColorQuantizer q(limit, depth);
    EXPECT_TRUE(q.ScanImage(reader));
    EXPECT_LE(q.Leaves(), limit);
    return asPalette(q.ExtractColors());
}

// The key that orders the output: the colour's bits interleaved red, green,
// blue from the most significant bit down.
std::uint32_t treeOrder(const TPaletteEntry& c)
{
    std::uint32_t key = 0;
    for (int bit = 7; bit >= 0; --bit)
        key = (key << 3) | (((c.red >> bit) & 1u) << 2) | (((c.green >> bit) & 1u) << 1) | ((c.blue >> bit) & 1u);
    return key;
}

// The octree in its plainest form, pixel by pixel with owning links, as a
// witness for the quantizer's shortcuts (runs, node pool, path reuse).
class PlainOctree {
public:
    // Depth must be 1 to 8: there is one list per inner level, and each level uses up one bit of a
    // channel.
    PlainOctree(int limit, int depth) : limit_(limit), depth_(depth) {}

    void add(int r, int g, int b)
    {
        insert(root_, r, g, b, 0);
        // A loop, because merging a node with a single child removes no leaf; several merges may
        // pass before the count drops.
        while (leaves_ > limit_)
            merge();
    }

    TPalette colors() const
    {
        TPalette out;
        if (root_)
            extract(*root_, out);
        return out;
    }

private:
    struct Node {
        bool leaf = false;
        std::int64_t n = 0, r = 0, g = 0, b = 0;
        // Chains the inner nodes of one level, newest first. It owns nothing; the child links and
        // root_ do.
        Node* next = nullptr;
        std::unique_ptr<Node> child[8];
    };

    void insert(std::unique_ptr<Node>& link, int r, int g, int b, int level)
    {
        if (!link) {
            link = std::make_unique<Node>();
            link->leaf = level == depth_;
            if (link->leaf) {
                ++leaves_;
            } else {
                link->next = lists_[level];
                lists_[level] = link.get();
            }
        }
        // Also true of a merged node above full depth: later colours stop there and are added to
        // its sums.
        if (link->leaf) {
            ++link->n;
            link->r += r;
            link->g += g;
            link->b += b;
            return;
        }
        const int shift = 7 - level;
        const int index = ((r >> shift) & 1) * 4 + ((g >> shift) & 1) * 2 + ((b >> shift) & 1);
        insert(link->child[index], r, g, b, level + 1);
    }

    void merge()
    {
        // Takes the deepest level that still has inner nodes. Nothing below it is listed, so every
        // child of the chosen node is a leaf and its sums can simply be added up. More leaves than
        // a limit of at least 1 means that an inner node exists.
        int level = depth_ - 1;
        while (level > 0 && !lists_[level])
            --level;
        Node* node = lists_[level];
        // Unlinked before it becomes a leaf, so the lists hold inner nodes only and never point at
        // a child freed by a later merge.
        lists_[level] = node->next;
        int children = 0;
        for (auto& c : node->child) {
            if (!c)
                continue;
            node->r += c->r;
            node->g += c->g;
            node->b += c->b;
            node->n += c->n;
            c.reset();
            ++children;
        }
        node->leaf = true;
        // The children go and the node itself becomes a leaf: three children merged lower the
        // count by two.
        leaves_ -= children - 1;
    }

    static void extract(const Node& node, TPalette& out)
    {
        if (node.leaf) {
            // n is never 0, since a leaf is made either for a colour counted at once or from
            // children that have counts.
            out.push_back({static_cast<std::uint8_t>(node.r / node.n), static_cast<std::uint8_t>(node.g / node.n),
                static_cast<std::uint8_t>(node.b / node.n)});
            return;
        }
        for (const auto& c : node.child)
            if (c)
                extract(*c, out);
    }

    int limit_, depth_, leaves_ = 0;
    Node* lists_[8] = {};
    std::unique_ptr<Node> root_;
};

} // namespace

TEST(ColorQuantizer, MatchesThePlainOctree)
{
    struct Case {
        int limit, depth;
        unsigned mask;
        std::uint32_t seed;
    };
    for (const Case c : {Case{1, 8, 0xFF, 1}, Case{7, 8, 0xFF, 2}, Case{16, 8, 0xE0, 3}, Case{236, 8, 0xFF, 4},
             Case{256, 8, 0xFC, 5}, Case{236, 8, 0x3F, 6}, Case{20, 3, 0xFF, 7}, Case{5, 1, 0xFF, 8}}) {
        const auto pixels = noisyPixels(61 * 97, c.seed, c.mask);
        PlainOctree plain(c.limit, c.depth);
        // Fed one colour at a time, while scan() below takes the same pixels as an image of 61 ×
        // 97; both must agree with the plain tree.
        TColorQuantizer single(c.limit, c.depth);
        for (const auto& p : pixels) {
            plain.add(p.red, p.green, p.blue);
            single.AddColor(p.red, p.green, p.blue);
        }
        const TPalette expected = plain.colors();
        EXPECT_EQ(scan(pixels, 61, c.limit, c.depth), expected) << c.limit << "/" << c.depth << "/" << c.seed;
        EXPECT_EQ(asPalette(single.ExtractColors()), expected) << c.limit << "/" << c.depth << "/" << c.seed;
    }
}

TEST(ColorQuantizer, OneColorComesOutExactly)
{
    const TPaletteEntry c{201, 7, 99};
    EXPECT_EQ(scan(std::vector<TPaletteEntry>(15, c), 5, 236), TPalette{c});
}

TEST(ColorQuantizer, AsManyColorsAsTheLimitComeOutExactlyInTreeOrder)
{
    std::vector<TPaletteEntry> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back({static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 13), static_cast<std::uint8_t>(i * i)});
    // Sixteen different colours under a limit of 16 need no merge, so each leaf holds one colour
    // and only the order is left to check.
    TPalette expected = colors;
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return treeOrder(a) < treeOrder(b); });
    EXPECT_EQ(scan(colors, 4, 16), expected);
}

TEST(ColorQuantizer, RedBitIsTheHighBitOfTheChildIndex)
{
    // The top bits put red in child 4 and blue in child 1, so blue comes out first although red
    // was added first.
    EXPECT_EQ(scan({{255, 0, 0}, {0, 0, 255}}, 2, 8), (TPalette{{0, 0, 255}, {255, 0, 0}}));
}

TEST(ColorQuantizer, MergesTheNewestDeepestNode)
{
    TColorQuantizer q(1, 8);
    // The two colours differ in the lowest blue bit only, so they share every node down to level
    // 7.
    q.AddColor(0, 0, 0);
    q.AddColor(0, 0, 1);
    // The level-7 node absorbed both leaves: blue 1 div 2.
    EXPECT_EQ(q.Leaves(), 1);
    // Reading the colours must leave the tree usable, as the next AddColor builds on it.
    EXPECT_EQ(asPalette(q.ExtractColors()), (TPalette{{0, 0, 0}}));
    // (0,0,2) makes a new level-7 node, merged first with its single child;
    // then the level-6 node takes both level-7 leaves: blue 3 div 3.
    q.AddColor(0, 0, 2);
    EXPECT_EQ(q.Leaves(), 1);
    EXPECT_EQ(asPalette(q.ExtractColors()), (TPalette{{0, 0, 1}}));
}

TEST(ColorQuantizer, AverageIsTruncated)
{
    // The sum is 31 over 3 pixels, and 10.33 becomes 10.
    EXPECT_EQ(scan({{10, 0, 0}, {10, 0, 0}, {11, 0, 0}}, 3, 1), (TPalette{{10, 0, 0}}));
}

TEST(ColorQuantizer, ShallowTreeGroupsByTopBits)
{
    // Depth 2 keeps the top two bits of each channel: 0..63 share a leaf.
    EXPECT_EQ(scan({{0, 0, 0}, {63, 63, 63}, {64, 0, 0}}, 3, 8, 2), (TPalette{{31, 31, 31}, {64, 0, 0}}));
}

TEST(ColorQuantizer, HugeLeafStaysWhite)
{
    // 4096 × 2100 white pixels: each colour total is 2.19e9, past 32 bits.
    Bitmap white = makeSolid(4096, 2100, {255, 255, 255});
    {
        TDIBReader reader(white, PixelFormat::Bits24);
        TColorQuantizer q(236, 8);
        q.ScanImage(reader);
        EXPECT_EQ(asPalette(q.ExtractColors()), (TPalette{{255, 255, 255}}));
    }
    // And through the whole reduction: entry 10 is white, every pixel uses it.
    const Bitmap result = ReduceToPalette(white, TColorReduction::OptimizedWithSystemColors, TDitherMode::Nearest, 8);
    const RGBQuad entry = result.colorTable().at(10);
    EXPECT_EQ(entry, (RGBQuad{255, 255, 255, 0}));
    for (int y : {0, 1049, 2099})
        for (int x : {0, 2047, 4095})
            EXPECT_EQ(result.row(y)[x], 10) << x << "," << y;
}

TEST(ColorQuantizer, RefusesBadSettings)
{
    // Both settings are tried just outside their range: a limit below 1, and a depth of 0 or 9.
    EXPECT_THROW(TColorQuantizer(0, 8), GIFException);
    EXPECT_THROW(TColorQuantizer(-3, 8), GIFException);
    EXPECT_THROW(TColorQuantizer(8, 0), GIFException);
    EXPECT_THROW(TColorQuantizer(8, 9), GIFException);
    Bitmap b = makeSolid(2, 2, {1, 2, 3}, PixelFormat::Bits32);
    TDIBReader reader(b, PixelFormat::Bits32);
    // Valid settings, so that only the reader's 32-bit format can be the cause of the exception.
    TColorQuantizer q(8, 8);
    try {
        q.ScanImage(reader);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported PixelFormat");
    }
}

TEST(ColorQuantizer, EmptyTreeYieldsNothing)
{
    // With no colour added there is no leaf to average, and the result is an empty palette.
    TColorQuantizer q(8, 8);
    EXPECT_TRUE(q.ExtractColors().empty());
}
