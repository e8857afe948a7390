// lentevisor-cli-capture: the commands of lentevisor-cli that need the
// desktop (`capture`, `record`); lentevisor-cli runs this program in its own
// place with the same arguments.
#include "cli/CliMain.h"
#include "cli/capture/CaptureCommand.h"
#include "cli/capture/RecordCommand.h"
#include "platform/AllocatorTuning.h"
#include "platform/StandardStreams.h"

int main(int argc, char** argv)
{
    // Before anything opens a file: a closed standard output must not become the X connection.
    lv::OpenClosedStandardStreams();
    lv::TuneAllocatorForLargePictures();
    return lv::cli::CliMain(argc, argv, [](const lv::cli::CliOptions& options, int count, char** values) {
        if (options.command == lv::cli::CliCommand::Record)
            return lv::cli::RunRecord(options.record, count, values);
        return lv::cli::RunCapture(options.capture, count, values);
    });
}
