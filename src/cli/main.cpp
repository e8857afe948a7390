// lentevisor-cli: saves a picture file the way Lentevisor saves a capture, or takes one.
#include "cli/CliOptions.h"
#include "cli/ConvertCommand.h"
#if LV_CLI_CAPTURE
#include "cli/capture/CaptureCommand.h"
#endif

#include <cstdio>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    using namespace lv::cli;
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CliOptions options;
    try {
        options = ParseCliArguments(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "lentevisor-cli: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        if (options.command == CliCommand::Capture) {
#if LV_CLI_CAPTURE
            return RunCapture(options.capture, argc, argv);
#else
            std::fputs("lentevisor-cli: this build has no capture (it was built without the window program)\n", stderr);
            return 1;
#endif
        }
        RunConvert(options);
    } catch (const std::bad_alloc&) {
        std::fputs("lentevisor-cli: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lentevisor-cli: %s\n", e.what());
        return 1;
    }
    return 0;
}
