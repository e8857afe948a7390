#pragma once
// The "convert" command: picture file in, capture bitmap in between, capture
// file out by the road the capture pipeline takes for that format.
#include "cli/CliOptions.h"

namespace lv::cli {

// Raises lv::Error (or std::bad_alloc) when reading, converting or writing fails.
void RunConvert(const CliOptions& options);

} // namespace lv::cli
