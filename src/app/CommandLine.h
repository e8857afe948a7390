#pragma once
// The window program's own arguments. `--capture` and `--record` do what the
// hot keys do, in the program already running for this user or, when none
// runs, in this one once its window is up; `--help` and `--version` need no
// display. Its messages are English, as the command line's are.
#include "app/RemoteProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace lv {

struct CommandLine {
    enum class Kind { Run, Help, Version, Invalid };
    Kind kind = Kind::Run;
    std::optional<RemoteRequest> request; // with Run
    std::string problem;                  // with Invalid, for stderr
};

// argv[1...]: at most one option.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

struct StartDecision {
    std::optional<int> exitCode;          // set: the program ends now with it
    std::optional<RemoteRequest> request; // else: done by this program once its window is up
};

// Prints what the arguments ask for or what is wrong with them, or hands a
// request to the running program; before Qt is started.
StartDecision HandleCommandLine(int argc, char** argv);

} // namespace lv
