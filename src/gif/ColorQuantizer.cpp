/*
 * Colours go in as runs, each adding its pixel count and channel sums to one leaf, and leaves are
 * then folded until their number is within the limit. An insertion tries the last leaf, then a
 * hashed memo, and walks from the root when both miss. Inner nodes are chained per level, and
 * merging takes its next node from those chains. Released nodes are reused with a raised release
 * count; their blocks live as long as the quantizer, so remembered pointers can still be read and
 * compared.
 */
#include "gif/ColorQuantizer.h"

#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "gif/RunStarts.h"

namespace lv::gif {

namespace {

constexpr std::size_t kNodesPerBlock = 1024;

void AddToLeaf(TOctreeNode& leaf, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int64_t count)
{
    leaf.PixelTotal += count;
    leaf.RedTotal += red * count;
    leaf.GreenTotal += green * count;
    leaf.BlueTotal += blue * count;
}

} // namespace

// Depth stops at 8 because a channel has eight bits and there are eight reducible lists: inner
// nodes sit at levels 0 to depth - 1, so the highest list used is 7.
TColorQuantizer::TColorQuantizer(int colorLimit, int treeDepth) : ColorLimit_(colorLimit), TreeDepth_(treeDepth)
{
    if (colorLimit < 1)
        RaiseGIFError(sInvalidColorLimit);
    if (treeDepth < 1 || treeDepth > 8)
        RaiseGIFError(sInvalidTreeDepth);
}

TColorQuantizer::~TColorQuantizer() = default; // the blocks own every node

TOctreeNode* TColorQuantizer::CreateNode(int level)
{
    TOctreeNode* node;
    if (FreeList_) {
        node = FreeList_;
        FreeList_ = node->NextReducible;
    } else {
        if (FreshInBlock_ == 0) {
            Blocks_.push_back(std::make_unique<TOctreeNode[]>(kNodesPerBlock));
            FreshInBlock_ = kNodesPerBlock;
        }
        node = &Blocks_.back()[kNodesPerBlock - FreshInBlock_];
        --FreshInBlock_;
    }
    // The count must survive the reset below. Were it to restart at 0, a remembered pointer could
    // match a reused node that now stands for other colours.
    const std::uint32_t releases = node->Releases;
    *node = TOctreeNode{};
    node->Releases = releases;
    node->Level = static_cast<std::uint8_t>(level);
    node->LeafFlag = level == TreeDepth_;
    if (node->LeafFlag) {
        ++Leaves_;
    } else {
        node->NextReducible = ReducibleLists_[static_cast<std::size_t>(level)];
        ReducibleLists_[static_cast<std::size_t>(level)] = node;
    }
    return node;
}

void TColorQuantizer::ReleaseNode(TOctreeNode* node)
{
    ++node->Releases;
    node->NextReducible = FreeList_;
    FreeList_ = node;
}

// Neither the leaf count nor the reducible lists are touched here. MergeDeepestNode passes in
// leaves and corrects the count itself; an inner node freed this way would stay in its list.
void TColorQuantizer::FreeTree(TOctreeNode*& link)
{
    if (!link)
        return;
    for (int i = 7; i >= 0; --i)
        FreeTree(link->Children[static_cast<std::size_t>(i)]);
    ReleaseNode(link);
    link = nullptr;
}

TOctreeNode* TColorQuantizer::InsertColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int64_t count)
{
    TOctreeNode** at = &Root_;
    for (int level = 0;; ++level) {
        if (!*at)
            *at = CreateNode(level);
        TOctreeNode* node = *at;
        if (node->LeafFlag) {
            AddToLeaf(*node, red, green, blue, count);
            return node;
        }
        // One bit of each channel picks the child. For (200, 100, 50), level 0 reads bit 7, giving
        // 1, 0, 0 and child 4; level 1 reads bit 6, giving 1, 1, 0 and child 6. The shift can't go
        // negative, since a node at level 8 is a leaf and has returned above.
        const int shift = 7 - level;
        const unsigned index = (((red >> shift) & 1u) << 2) | (((green >> shift) & 1u) << 1) | ((blue >> shift) & 1u);
        at = &node->Children[index];
    }
}

bool TColorQuantizer::MergeDeepestNode()
{
    int level = TreeDepth_ - 1;
    while (level > 0 && !ReducibleLists_[static_cast<std::size_t>(level)])
        --level;
    // No deeper level has an inner node, so the children of this one are all leaves and their
    // totals are complete.
    TOctreeNode* node = ReducibleLists_[static_cast<std::size_t>(level)];
    if (!node)
        return false;
    ReducibleLists_[static_cast<std::size_t>(level)] = node->NextReducible;
    node->NextReducible = nullptr;

    std::int64_t red = 0, green = 0, blue = 0;
    int children = 0;
    for (auto& child : node->Children) {
        if (!child)
            continue;
        red += child->RedTotal;
        green += child->GreenTotal;
        blue += child->BlueTotal;
        node->PixelTotal += child->PixelTotal;
        FreeTree(child);
        ++children;
    }
    node->LeafFlag = true;
    node->RedTotal = red;
    node->GreenTotal = green;
    node->BlueTotal = blue;
    // The children vanish and the node becomes a leaf: three children lower the count by 2. A
    // single child changes nothing, so the caller may need several merges.
    Leaves_ -= children - 1;
    return true;
}

void TColorQuantizer::RememberLastLeaf(TOctreeNode& leaf, std::uint32_t color)
{
    LastLeaf_ = &leaf;
    LastLeafReleases_ = leaf.Releases;
    // Keeps the top Level bits of each channel: at level 3, 0xFF00 >> 3 is 0x1FE0, its low byte
    // 0xE0 and the mask 0xE0E0E0. At level 0 the mask is 0, so a root that is a leaf matches every
    // colour.
    LastLeafMask_ = ((0xFF00u >> leaf.Level) & 0xFFu) * 0x010101u;
    LastLeafPath_ = color & LastLeafMask_;
}

void TColorQuantizer::AddColorRun(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int64_t count)
{
    // Where the colour's leaf is known to be alive, no node is created, so the
    // leaves stay within the limit and nothing is merged.
    const std::uint32_t color = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
    if (LastLeaf_ && ((color ^ LastLeafPath_) & LastLeafMask_) == 0 && LastLeaf_->Releases == LastLeafReleases_) {
        AddToLeaf(*LastLeaf_, red, green, blue, count);
        return;
    }
    TLeafMemo& memo = LeafMemo_[(color * 2654435761u) >> (32 - kLeafMemoBits)];
    // An unused slot has a null leaf, but its Color equals no 24-bit value, so the test ends
    // before the pointer is read.
    if (memo.Color == color && memo.Leaf->Releases == memo.Releases) {
        AddToLeaf(*memo.Leaf, red, green, blue, count);
        RememberLastLeaf(*memo.Leaf, color);
        return;
    }
    TOctreeNode* leaf = InsertColor(red, green, blue, count);
    // Both taken before the merges: should they fold the leaf away, they are
    // stale from the start.
    memo = TLeafMemo{color, leaf->Releases, leaf};
    RememberLastLeaf(*leaf, color);
    // A limit of at least 1 is always reachable: only a tree without inner
    // nodes, a lone leaf, has nothing to fold.
    while (Leaves_ > ColorLimit_ && MergeDeepestNode()) {
    }
}

bool TColorQuantizer::ScanImage(TDIBReader& reader)
{
    if (reader.PixelFormat() != lv::PixelFormat::Bits24)
        RaiseGIFError(sUnsupportedPixelFormat);
    const int width = reader.Width();
    const int height = reader.Height();
    if (width <= 0 || height <= 0)
        return true;
    // Runs of one colour (common in screen pictures) go in as one insertion;
    // a run may go on from one row into the next. A run ends where the next
    // one starts.
    const std::size_t room = static_cast<std::size_t>(width) + kRunStartsSlack;
    std::vector<std::uint32_t> starts(room);
    std::vector<std::uint32_t> colors(room);
    std::uint32_t runColor = kNoColor;
    std::uint64_t runStart = 0;
    std::uint64_t rowStart = 0;
    auto addRun = [this](std::uint32_t color, std::uint64_t length) {
        AddColorRun(static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
            static_cast<std::uint8_t>(color), static_cast<std::int64_t>(length));
    };
    for (int y = 0; y < height; ++y, rowStart += static_cast<std::uint64_t>(width)) {
        const std::size_t found = FindRunStarts(reader.GetRow(y), width, runColor, starts.data(), colors.data());
        for (std::size_t i = 0; i < found; ++i) {
            // Starts are counted over the whole picture. At width 4, a start in column 2 of row 0
            // and the next in column 1 of row 1 give 2 and 5, a run of 3.
            const std::uint64_t start = rowStart + starts[i];
            if (runColor != kNoColor)
                addRun(runColor, start - runStart);
            runColor = colors[i];
            runStart = start;
        }
    }
    // No later start closes the last run; rowStart is now width × height, one past the last pixel.
    addRun(runColor, rowStart - runStart);
    return true;
}

void TColorQuantizer::ExtractFrom(const TOctreeNode* node, lv::RGBQuad* out, int& index)
{
    if (node->LeafFlag) {
        lv::RGBQuad& q = out[index++];
        q = lv::RGBQuad{};
        if (node->PixelTotal != 0) {
            // Integer division rounds down: blues of 255 and 254 sum to 509 and average to 254.
            q.blue = static_cast<std::uint8_t>(node->BlueTotal / node->PixelTotal);
            q.green = static_cast<std::uint8_t>(node->GreenTotal / node->PixelTotal);
            q.red = static_cast<std::uint8_t>(node->RedTotal / node->PixelTotal);
        }
        return;
    }
    for (const TOctreeNode* child : node->Children)
        if (child)
            ExtractFrom(child, out, index);
}

int TColorQuantizer::ExtractColors(lv::RGBQuad* out) const
{
    int index = 0;
    if (Root_)
        ExtractFrom(Root_, out, index);
    return index;
}

std::vector<lv::RGBQuad> TColorQuantizer::ExtractColors() const
{
    std::vector<lv::RGBQuad> colors(static_cast<std::size_t>(Leaves_));
    colors.resize(static_cast<std::size_t>(ExtractColors(colors.data())));
    return colors;
}

} // namespace lv::gif
