#pragma once
// Running another program to its end without a shell, for tests that have no
// event loop to keep turning (the Qt part has its own run for those that do).
#include <cstdint>
#include <string>
#include <vector>

namespace lv::test {

struct RunResult {
    int exitCode = -1;             // 128 + the signal when it was killed
    std::vector<std::uint8_t> out; // standard output
    std::string err;               // standard error
};

// Runs argv[0] (looked up on PATH) with the argument vector as it is; raises
// std::runtime_error when it cannot be started.
RunResult RunProgram(const std::vector<std::string>& argv);

} // namespace lv::test
