#pragma once
// `capture` needs Qt and the X libraries, and loading them costs more than a
// whole `convert` of a screenshot. So lentevisor-cli stays free of them and
// hands `capture` to a program of its own, lentevisor-cli-capture, which takes
// over the process (exec) with the same arguments.
#include <string>

namespace lv::cli {

// The helper's path: beside this program (a build tree), else in its
// installed place relative to this program's folder. Empty when there is none.
// The search PATH is never used.
std::string FindCaptureHelper();

// Replaces this process by the helper. Returns only when that fails, with
// exit status 1 and the reason on stderr.
int ExecCaptureHelper(int argc, char** argv);

} // namespace lv::cli
