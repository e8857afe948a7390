// The window program's arguments: one known option at most, anything else
// named in the complaint (made safe to print).
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lv {
namespace {

// One command line and the whole result expected of it. The defaults are expectations too: a row
// that leaves out request and problem demands no request and an empty complaint.
struct LineCase {
    std::vector<std::string> arguments;
    CommandLine::Kind kind;
    std::optional<RemoteRequest> request = std::nullopt;
    std::string problem = {};
};

// Every row is parsed afresh and compared in all three fields. With two options the complaint
// names the second, even when it repeats the first: --capture --record blames --record. Arguments
// with a leading dash are called unknown options, others unexpected arguments.
TEST(CommandLine, OneKnownOptionAtMost)
{
    using enum CommandLine::Kind;
    const LineCase cases[] = {
        {{}, Run},
        {{"--capture"}, Run, RemoteRequest::Capture},
        {{"--record"}, Run, RemoteRequest::Record},
        {{"--help"}, Help},
        {{"-h"}, Help},
        {{"--version"}, Version},
        {{"--capture", "--record"}, Invalid, std::nullopt, "one option at most (--record is one too many)"},
        {{"--capture", "--capture"}, Invalid, std::nullopt, "one option at most (--capture is one too many)"},
        {{"--capturex"}, Invalid, std::nullopt, "unknown option '--capturex'"},
        {{"--capture=1"}, Invalid, std::nullopt, "unknown option '--capture=1'"},
        {{"-capture"}, Invalid, std::nullopt, "unknown option '-capture'"},
        {{"-platform"}, Invalid, std::nullopt, "unknown option '-platform'"},
        {{"capture"}, Invalid, std::nullopt, "unexpected argument 'capture'"},
        {{""}, Invalid, std::nullopt, "unexpected argument ''"},
        // A terminal never sees the raw bytes of what it is told about.
        {{"--\x1b]0;x\x07"}, Invalid, std::nullopt, "unknown option '--\\x1b]0;x\\x07'"},
        {{"-\xc3\xb1"}, Invalid, std::nullopt, "unknown option '-\\xc3\\xb1'"},
    };
    for (const LineCase& c : cases) {
        // PrintToString quotes and escapes the arguments, so the empty argument and the control
        // bytes stay readable in a failure message.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.request, c.request);
        // Compared for accepted lines as well, so a stray complaint beside Run or Help fails.
        EXPECT_EQ(line.problem, c.problem);
    }
}

} // namespace
} // namespace lv
