/*
 * Starts a child process and waits for it through WaitUntil, so our own events are still handled
 * during the run, then collects the exit code and both output streams.
 */
#include "Process.h"

#include "Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace lv::test {

ProcessResult RunProgram(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    ProcessResult result;
    if (!process.waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return result;
    }
    const bool finished = WaitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!finished) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished(2000);
    }
    // A program killed above is reported as crashed, with whatever it had printed by then.
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace lv::test
