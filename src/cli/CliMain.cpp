#include "cli/CliMain.h"

#include "cli/ConvertCommand.h"
#include "cli/TerminalText.h"
#include "platform/StandardStreams.h"
#include "platform/Version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace lv::cli {

namespace {

bool writesStandardOutput(const CliOptions& options)
{
    switch (options.command) {
    case CliCommand::Convert: return options.output == kStandardStream;
    case CliCommand::Capture: return options.capture.output == kStandardStream;
    case CliCommand::Record: return options.record.output == kStandardStream;
    }
    return false;
}

} // namespace

int CliMain(int argc, char** argv, const CaptureRunner& runCapture)
{
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CliOptions options;
    try {
        options = ParseCliArguments(args);
    } catch (const UsageError& e) {
        // The reason may quote an argument: a file name of any bytes.
        std::fprintf(stderr, "lentevisor-cli: %s\n%s", TerminalSafe(e.what()).c_str(), kTryHelp);
        return 2;
    }
    if (options.help) {
        std::fputs(HelpText(options.helpFor).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("lentevisor-cli %s\n", kVersion);
        return 0;
    }
    // Checked before anything is done, and before `capture` hands over to its
    // helper, which would find our /dev/null there.
    if (writesStandardOutput(options) && StandardStreamWasClosed(STDOUT_FILENO)) {
        std::fprintf(stderr, "lentevisor-cli: cannot write to standard output: %s\n", std::strerror(EBADF));
        return 1;
    }
    try {
        if (options.command == CliCommand::Capture || options.command == CliCommand::Record)
            return runCapture(options, argc, argv);
        RunConvert(options);
    } catch (const std::bad_alloc&) {
        std::fputs("lentevisor-cli: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        // Most name a file, whose name may hold any bytes.
        std::fprintf(stderr, "lentevisor-cli: %s\n", TerminalSafe(e.what()).c_str());
        return 1;
    }
    return 0;
}

} // namespace lv::cli
