#pragma once
// What the processor offers beyond the baseline the program is built for, so
// that hot loops can take a wider path where it is there.

namespace lv {

// 16-byte byte shuffles (SSSE3). Always false off x86.
bool HasSsse3();

} // namespace lv
