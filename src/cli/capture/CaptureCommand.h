#pragma once
// `lentevisor-cli capture`: one capture through the window program's pipeline,
// from the command line.
#include "cli/CliOptions.h"

namespace lv::cli {

// Waits options.delay, runs the capture and returns the exit status: 0 saved
// (the path is printed on stdout; with options.output nothing is, and the file
// is FILE or goes to stdout) or left on the clipboard until another program
// takes it over;
// 1 no X display, the screen could not be read or the file could not be saved
// (the reason on stderr). argc/argv go to the application object.
int RunCapture(const CaptureOptions& options, int argc, char** argv);

} // namespace lv::cli
