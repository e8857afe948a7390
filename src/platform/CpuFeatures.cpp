/*
 * Asks the processor once for SSSE3 and keeps the answer thereafter.
 */
#include "platform/CpuFeatures.h"

namespace lv {

bool HasSsse3()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
#else
    return false;
#endif
}

} // namespace lv
