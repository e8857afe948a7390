/*
 * Decides, before any window exists, whether this process ends at once or goes on to start.
 * ParseCommandLine only classifies the arguments; HandleCommandLine prints, or tries to deliver a
 * request to a running program. The result carries either an exit code or, when nobody took the
 * request, the request itself for this process to carry out.
 */
#include "app/CommandLine.h"

#include "app/RemoteClient.h"
#include "platform/Version.h"

#include <cstdio>

namespace lv {

namespace {

constexpr const char* kHelp =
    "Usage: lentevisor [--capture | --record]\n"
    "A viewfinder for screen captures: put the window's hole over what to capture.\n"
    "\n"
    "  --capture   capture, as the capture hot key (Ctrl+F12) does\n"
    "  --record    start or stop a GIF recording, as the recording hot key\n"
    "              (Ctrl+Shift+F12) does\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "--capture and --record go to the Lentevisor already running for this user;\n"
    "when none runs, Lentevisor starts and does it once its window is up. Bind\n"
    "them to keys in the desktop where it gives programs no global keys\n"
    "(Wayland): see lentevisor(1).\n";

constexpr const char* kTryHelp = "Try 'lentevisor --help'.\n";

// An argument as it may be shown on a terminal: bytes that are not printable
// ASCII as \xNN, so that a stray escape sequence shows as text.
std::string shown(const std::string& argument)
{
    std::string text;
    // The unsigned type matters: bytes from 0x80 up stay positive, fail the range test and give
    // exactly two hex digits. ESC followed by [ becomes \x1b[, and the four characters plus the
    // terminator fit the buffer.
    for (const unsigned char c : argument) {
        if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

CommandLine invalid(std::string problem)
{
    CommandLine line;
    line.kind = CommandLine::Kind::Invalid;
    line.problem = std::move(problem);
    return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    if (arguments.empty())
        return line;
    // Checked before the option is looked at, so --help --version is refused as well, naming
    // --version as the one too many.
    if (arguments.size() > 1)
        return invalid("one option at most (" + shown(arguments[1]) + " is one too many)");
    const std::string& option = arguments.front();
    if (option == "--help" || option == "-h")
        line.kind = CommandLine::Kind::Help;
    else if (option == "--version")
        line.kind = CommandLine::Kind::Version;
    else if (option == "--capture")
        line.request = RemoteRequest::Capture;
    else if (option == "--record")
        line.request = RemoteRequest::Record;
    else if (option.starts_with('-'))
        return invalid("unknown option '" + shown(option) + "'");
    else
        return invalid("unexpected argument '" + shown(option) + "'");
    return line;
}

StartDecision HandleCommandLine(int argc, char** argv)
{
    // Skips the program name, but only if there is one: with argc 0 the range is empty and the
    // program simply runs.
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (line.kind) {
    // A failed write to stdout ends with 1, so a script notices that the text was lost.
    case CommandLine::Kind::Help: return {std::fputs(kHelp, stdout) < 0 ? 1 : 0, {}};
    case CommandLine::Kind::Version: return {std::printf("lentevisor %s\n", kVersion) < 0 ? 1 : 0, {}};
    case CommandLine::Kind::Invalid:
        std::fprintf(stderr, "lentevisor: %s\n%s", line.problem.c_str(), kTryHelp);
        // 2 marks wrong usage, apart from the 1 of a failed output or delivery.
        return {2, {}};
    case CommandLine::Kind::Run: break;
    }
    if (!line.request)
        return {};
    const std::optional<std::string> socket = RemoteSocketPath();
    if (!socket) {
        std::fputs("lentevisor: XDG_RUNTIME_DIR is not a private folder of this user: a running Lentevisor "
                   "cannot be reached, a new one starts\n",
            stderr);
        // No exit code is set, so the program starts and does the request itself.
        return {{}, line.request};
    }
    std::string detail;
    switch (SendRemoteRequest(*socket, *line.request, detail)) {
    case RemoteDelivery::Taken: return {0, {}};
    // Nobody is listening: the request stays with this process, as in the case without a socket
    // path.
    case RemoteDelivery::NoProgram: return {{}, line.request};
    case RemoteDelivery::Failed: break;
    }
    // A failed delivery ends the program rather than starting a second one; detail holds the
    // reason SendRemoteRequest gave.
    std::fprintf(stderr, "lentevisor: %s\n", detail.c_str());
    return {1, {}};
}

} // namespace lv
