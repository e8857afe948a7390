#include "cli/AllocatorTuning.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <linux/mman.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lv::cli {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// glibc's ceiling for the mmap threshold on 64-bit systems: blocks up to this
// size come from the heap. A 4K screen at 32 bits is 33 MB and still mapped.
constexpr int kMmapThreshold = 32 << 20;
// Room the heap gets beyond each request: a whole conversion of a large
// screen fits without growing the heap again.
constexpr int kTopPad = 64 << 20;
constexpr std::size_t kProbeBytes = std::size_t{1} << 20;

} // namespace

void TuneAllocatorForLargePictures()
{
    if (::mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 0)
        return;
    ::mallopt(M_TRIM_THRESHOLD, kTopPad * 2);
    ::mallopt(M_TOP_PAD, kTopPad);

    // A huge page backs only a whole 2 MiB stretch of the heap, so the heap's
    // growth is made to start on such a boundary: the break is moved there
    // first (the allocator takes memory moved past it by someone else in its
    // stride). The probe then grows the heap by the pad, and the range from
    // the boundary on is marked for huge pages, in which what is faulted in
    // comes 2 MiB at a time. Parts of the range that are not mapped are skipped.
    const auto brk = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (brk == static_cast<std::uintptr_t>(-1))
        return;
    const std::uintptr_t boundary = (brk + kHugePage - 1) & ~(kHugePage - 1);
    if (boundary != brk && ::sbrk(static_cast<std::intptr_t>(boundary - brk)) == reinterpret_cast<void*>(-1))
        return;
    void* probe = std::malloc(kProbeBytes);
    if (probe == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::free(probe);
    const std::uintptr_t from = start & ~(kHugePage - 1);
    const std::uintptr_t to = end & ~(kHugePage - 1);
    if (end == static_cast<std::uintptr_t>(-1) || to <= from)
        return;
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#ifdef MADV_COLLAPSE
    // The probe's bookkeeping has already faulted in small pages of the first
    // stretch, which would keep it on small pages for good: the first big
    // buffer starts there. Fold it into a huge page now (kernels before 6.1
    // refuse; that costs only speed).
    ::madvise(reinterpret_cast<void*>(from), kHugePage, MADV_COLLAPSE);
#endif
}

} // namespace lv::cli
