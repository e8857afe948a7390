#pragma once
// Octree colour quantizer: condenses the colours of a 24-bit image into at
// most ColorLimit colours. Level L of the tree splits by bit 7 - L of red,
// green and blue (red the high bit of the child index); nodes at TreeDepth
// are leaves. Whenever an added pixel makes more leaves than the limit, the
// most recently created inner node of the deepest level that has one folds
// its children into itself. The output is each leaf's average colour, in tree
// order.
#include "platform/Bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lv::gif {

class TDIBReader;

struct TOctreeNode {
    bool LeafFlag = false;
    std::uint8_t Level = 0; // 0 for the root
    // Counts the times the node went back to the pool, so that a remembered
    // pointer to it can tell whether it still is the node it was.
    std::uint32_t Releases = 0;
    // Totals are 64 bits wide: a single leaf may gather every pixel of a large
    // image, and 32 bits overflow past about 8.4 million bright pixels.
    std::int64_t PixelTotal = 0;
    std::int64_t RedTotal = 0;
    std::int64_t GreenTotal = 0;
    std::int64_t BlueTotal = 0;
    TOctreeNode* NextReducible = nullptr;
    std::array<TOctreeNode*, 8> Children{};
};

class TColorQuantizer {
public:
    // A colour limit below 1 or a depth outside 1..8 raises a GIFException.
    TColorQuantizer(int colorLimit, int treeDepth);
    ~TColorQuantizer();
    TColorQuantizer(const TColorQuantizer&) = delete;
    TColorQuantizer& operator=(const TColorQuantizer&) = delete;

    // Adds every pixel of a 24-bit reader's bitmap, rows from the top, each row
    // left to right. Raises "Unsupported PixelFormat" for another format.
    bool ScanImage(TDIBReader& reader);
    // Adds one pixel and merges until the leaves are within the limit.
    void AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { AddColorRun(red, green, blue, 1); }

    // Writes one (blue, green, red, 0) entry per leaf in tree order into `out`,
    // which must hold at least Leaves() entries, and returns how many it wrote.
    // An empty tree writes nothing.
    int ExtractColors(lv::RGBQuad* out) const;
    std::vector<lv::RGBQuad> ExtractColors() const;

    int Leaves() const { return Leaves_; }
    int ColorLimit() const { return ColorLimit_; }
    int TreeDepth() const { return TreeDepth_; }

private:
    // Adds `count` pixels of one colour. A run of equal pixels never creates
    // a node after its first pixel, so it triggers no merge after the first
    // either: adding it at once gives exactly the tree that pixel-by-pixel
    // insertion gives.
    void AddColorRun(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int64_t count);
    // Adds the pixels to the colour's leaf, creating the path to it as needed,
    // and returns the leaf.
    TOctreeNode* InsertColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int64_t count);
    TOctreeNode* CreateNode(int level);
    void RememberLastLeaf(TOctreeNode& leaf, std::uint32_t color);
    void ReleaseNode(TOctreeNode* node);
    void FreeTree(TOctreeNode*& link);
    bool MergeDeepestNode(); // false when there is no inner node to fold
    static void ExtractFrom(const TOctreeNode* node, lv::RGBQuad* out, int& index);

    TOctreeNode* Root_ = nullptr;
    int Leaves_ = 0;
    std::array<TOctreeNode*, 8> ReducibleLists_{};
    int ColorLimit_;
    int TreeDepth_;

    // Nodes come from blocks that live as long as the quantizer; released
    // nodes go on a free list for reuse.
    std::vector<std::unique_ptr<TOctreeNode[]>> Blocks_;
    std::size_t FreshInBlock_ = 0; // nodes of the newest block not yet handed out
    TOctreeNode* FreeList_ = nullptr; // chained through NextReducible

    // The leaf the last insertion went to. A leaf stays a leaf until it is
    // released (when its parent folds), so while its release count is
    // unchanged, every colour that shares the bits of its path would walk from
    // the root to it again. Neighbouring pixels mostly do.
    TOctreeNode* LastLeaf_ = nullptr;
    std::uint32_t LastLeafReleases_ = 0;
    std::uint32_t LastLeafPath_ = 0; // red << 16 | green << 8 | blue, only the path's bits kept
    std::uint32_t LastLeafMask_ = 0; // the path's bits of each channel

    // Behind it, the leaves of recently added colours, one slot per hashed
    // colour, checked the same way.
    struct TLeafMemo {
        std::uint32_t Color = ~0u; // never a colour
        std::uint32_t Releases = 0;
        TOctreeNode* Leaf = nullptr;
    };
    static constexpr int kLeafMemoBits = 12;
    std::unique_ptr<TLeafMemo[]> LeafMemo_ = std::make_unique<TLeafMemo[]>(std::size_t{1} << kLeafMemoBits);
};

} // namespace lv::gif
