#include "platform/AllocatorTuning.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lv {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// glibc's ceiling for the mmap threshold on 64-bit systems: blocks up to this
// size come from the heap. A 4K screen at 32 bits is 33 MB and still mapped.
constexpr int kMmapThreshold = 32 << 20;
// Room the heap gets beyond each request: a whole conversion of a large
// screen fits without growing the heap again.
constexpr int kTopPad = 64 << 20;
// What the allocator adds to a block: with it, the block ends where the next
// one's header fits just below the boundary. Should the allocator keep its
// books otherwise, the next buffer starts a little off the boundary, which
// costs a few small pages, nothing more.
constexpr std::size_t kBlockOverhead = 32;

} // namespace

void TuneAllocatorForLargePictures()
{
    if (::mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 0)
        return;
    ::mallopt(M_TRIM_THRESHOLD, kTopPad * 2);
    ::mallopt(M_TOP_PAD, kTopPad);

    // A huge page backs only a whole, aligned 2 MiB stretch, and only one in
    // which nothing has been faulted in yet. So the heap's growth is made to
    // start on such a boundary (the break is moved there first; the allocator
    // takes memory moved past it by someone else in its stride), and the
    // first stretch, where the allocator's own bookkeeping goes, is taken up
    // by a block kept for the whole run: the buffers that follow start on the
    // next boundary, in stretches nothing has touched. The growth (the block
    // plus the pad) is then marked for huge pages; parts of the range that
    // are not mapped are skipped.
    const auto brk = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (brk == static_cast<std::uintptr_t>(-1))
        return;
    const std::uintptr_t boundary = (brk + kHugePage - 1) & ~(kHugePage - 1);
    if (boundary != brk && ::sbrk(static_cast<std::intptr_t>(boundary - brk)) == reinterpret_cast<void*>(-1))
        return;
    static void* firstStretch = nullptr; // held, not leaked: reachable until exit
    if (firstStretch == nullptr)
        firstStretch = std::malloc(kHugePage - kBlockOverhead);
    if (firstStretch == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(firstStretch);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t from = start & ~(kHugePage - 1);
    const std::uintptr_t to = end & ~(kHugePage - 1);
    if (end != static_cast<std::uintptr_t>(-1) && to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace lv
