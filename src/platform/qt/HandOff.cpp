/*
 * Spawns a program and polls it until it ends or the wait runs out, then reports which happened.
 * Between checks the Qt event loop turns if there is an application object; otherwise the thread
 * sleeps. A child that ends in time is reaped by the check itself, and one that outlives the
 * deadline is passed to a detached thread that reaps it.
 */
#include "platform/qt/HandOff.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace lv {

namespace {

// How often the wait looks whether the program has ended.
constexpr std::chrono::milliseconds kPollInterval{10};

void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

HandOffOutcome endedWith(int status)
{
    HandOffOutcome outcome;
    outcome.state = HandOffOutcome::State::Ended;
    // An exit with status 3 gives 3; death by SIGKILL gives -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace

HandOffOutcome RunHandOff(const QString& program, const QList<QByteArray>& args, std::chrono::milliseconds wait)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> argv;
    // Two extra places, for the program name and the closing null: three arguments reserve five.
    argv.reserve(static_cast<std::size_t>(args.size()) + 2);
    // The pointers borrow from path and args, which must stay unchanged until the spawn.
    argv.push_back(const_cast<char*>(path.constData()));
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (path.isEmpty() || posix_spawn(&pid, path.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return {};

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs, so the loop goes on to the deadline check.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return endedWith(status);
        if (done < 0 && errno != EINTR)
            return {};
        if (Clock::now() >= deadline) {
            reapLater(pid);
            return {HandOffOutcome::State::Running, -1};
        }
        // The windows repaint meanwhile; a click or a key waits for the outcome.
        if (QCoreApplication::instance() != nullptr) {
            QEventLoop loop;
            QTimer::singleShot(kPollInterval, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
}

} // namespace lv
