#include "cli/AllocatorTuning.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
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

    // Grow the heap once (by the pad) and mark it for huge pages from the
    // huge page the probe starts in, since the first big buffer will start
    // where the probe did; what is faulted in from there on comes 2 MiB at a
    // time. The probe is too big for the heap's present top, so the heap has
    // to grow for it. Parts of the range that are not mapped are skipped.
    void* probe = std::malloc(kProbeBytes);
    if (probe == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::free(probe);
    const std::uintptr_t from = start & ~(kHugePage - 1);
    const std::uintptr_t to = end & ~(kHugePage - 1);
    if (end != static_cast<std::uintptr_t>(-1) && to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace lv::cli
