// lentevisor-cli: saves a picture file the way Lentevisor saves a capture, or
// takes one (through lentevisor-cli-capture).
#include "cli/CaptureHelper.h"
#include "cli/CliMain.h"
#include "platform/AllocatorTuning.h"
#include "platform/StandardStreams.h"

int main(int argc, char** argv)
{
    // Before anything opens a file: a closed standard output must not become the X connection.
    lv::OpenClosedStandardStreams();
    lv::TuneAllocatorForLargePictures();
    return lv::cli::CliMain(argc, argv,
        [](const lv::cli::CliOptions&, int count, char** values) { return lv::cli::ExecCaptureHelper(count, values); });
}
