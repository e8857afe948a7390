#pragma once
// The sending side of `lentevisor --capture` / `--record`: hands the request
// to the program already running for this user.
#include "app/RemoteProtocol.h"

#include <string>

namespace lv {

enum class RemoteDelivery {
    Taken,     // the running program answered that it does it
    NoProgram, // no program listens: none runs, or it has no socket
    Failed,    // one listens but did not take the request (`detail` says how)
};

// Connects to the socket at `socketPath`, sends `request` and waits a few
// seconds at most for the answer.
RemoteDelivery SendRemoteRequest(const std::string& socketPath, RemoteRequest request, std::string& detail);

// Whether a program listens at `socketPath`: connects and goes, saying nothing.
bool RemoteProgramListens(const std::string& socketPath);

} // namespace lv
