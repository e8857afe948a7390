#pragma once
// Running another program while our event loop keeps turning: it may be
// talking to us through the X server (reading the clipboard we own, say).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lv::test {

struct ProcessResult {
    int exitCode = -1; // -1 when it could not be started
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end (at most timeoutMs, then it is killed) while
// processing our events; a program that cannot start or does not finish
// fails the test.
ProcessResult RunProgram(const QString& program, const QStringList& args, int timeoutMs = 10000);

} // namespace lv::test
