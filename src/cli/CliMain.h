#pragma once
// The part of main() both command-line programs share: argument parsing,
// --help, exit statuses and the last-resort error messages.
#include "cli/CliOptions.h"

#include <functional>

namespace lv::cli {

// Runs a command that needs the X display (`capture`, `record`); returns the exit status.
using CaptureRunner = std::function<int(const CliOptions& options, int argc, char** argv)>;

// Parses argv and runs the command: 0 done, 1 failed (the reason on stderr),
// 2 bad arguments (the reason and the usage on stderr).
int CliMain(int argc, char** argv, const CaptureRunner& runCapture);

} // namespace lv::cli
