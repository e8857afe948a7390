#pragma once
// `lentevisor-cli record`: an area of the screen recorded into an animated GIF.
#include "cli/CliOptions.h"

namespace lv::cli {

// Records and returns the exit status: 0 the file was written (its path is
// printed on stdout, unless the GIF itself went there), also when Ctrl+C
// (SIGINT), SIGTERM or SIGHUP ended the recording early; 1 no X display, the
// screen could not be read or the file could not be written (the reason on
// stderr; a new file keeps the frames written so far as a valid GIF, a file
// that was to be replaced stays as it was). argc/argv go to the application
// object.
int RunRecord(const RecordOptions& options, int argc, char** argv);

} // namespace lv::cli
