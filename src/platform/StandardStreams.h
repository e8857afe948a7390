#pragma once
// Standard input, output and error that the caller closed (`>&-`, `<&-`).
//
// A descriptor left closed is the next one open() or socket() hands out: the
// connection to the X server would become standard output, and a picture
// "written to standard output" would go down that socket. So the first thing
// a program does is put /dev/null on each of 0, 1 and 2 that is closed, and
// remember which were, so that asking to write to a closed standard output
// is still refused as it would have been.

namespace lv {

// Call first in main(), before anything opens a file. Harmless twice.
void OpenClosedStandardStreams() noexcept;

// Whether `fd` (0, 1 or 2) was closed when OpenClosedStandardStreams ran.
bool StandardStreamWasClosed(int fd) noexcept;

} // namespace lv
