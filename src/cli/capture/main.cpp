// lentevisor-cli-capture: the `capture` command of lentevisor-cli, which runs
// this program in its own place with the same arguments.
#include "cli/CliMain.h"
#include "cli/capture/CaptureCommand.h"

int main(int argc, char** argv)
{
    return lv::cli::CliMain(argc, argv, [](const lv::cli::CliOptions& options, int count, char** values) {
        return lv::cli::RunCapture(options.capture, count, values);
    });
}
