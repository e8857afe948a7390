/*
 * Starts a program with posix_spawnp, gathers its standard output through a pipe and its standard
 * error through a scratch file, then reaps it and fills a RunResult. The pipe is drained before
 * waitpid, since a child blocked on a full pipe would never exit. The error file is read after the
 * exit, while the scratch folder still exists.
 */
#include "Process.h"

#include "Files.h"
#include "TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lv::test {

RunResult RunProgram(const std::vector<std::string>& argv)
{
    // Standard error goes to a file, so that a program that fills both
    // channels never blocks on the one we are not reading.
    ScratchDir scratch;
    const std::string errPath = scratch.path("stderr");
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in the order added, so the write end becomes descriptor 1
    // before both original ends are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    RunResult result;
    if (rc != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot run " + argv[0]);
    }
    std::uint8_t buf[65536];
    // Reading ends once no process holds the write end, which is why the parent closed its own
    // copy first.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        result.out.insert(result.out.end(), buf, buf + n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit with 3 gives 3; death by signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto err = ReadFile(errPath);
    result.err.assign(err.begin(), err.end());
    return result;
}

} // namespace lv::test
