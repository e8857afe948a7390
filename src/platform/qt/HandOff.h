#pragma once
// Starting a desktop program that takes something over from us (the opener of
// a file, the mail program) and learning whether it did. Such a program may
// end at once (it handed the work to a running desktop service) or stay for
// as long as its window is open (xdg-open without a known desktop runs the
// viewer itself): a failure shows as a quick non-zero exit; one still running
// after a while has taken the work over.
#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

namespace lv {

struct HandOffOutcome {
    enum class State {
        NotStarted, // no such program, or it could not be started
        Ended,      // it ended within the wait: see exitCode
        Running,    // still running when the wait ran out: left running by itself
    };
    State state = State::NotStarted;
    int exitCode = -1; // the exit status; -1 when it was killed by a signal

    bool succeeded() const { return state == State::Running || (state == State::Ended && exitCode == 0); }
};

// Starts `program` (an absolute path) with exactly `args` (no shell is
// involved) and waits up to `wait` for it to end. Meanwhile the event loop
// turns, so that the windows repaint, but the user's input waits until the
// call returns. A program still running afterwards is left to run; its exit
// status is collected when it ends, so it leaves no zombie behind.
HandOffOutcome RunHandOff(const QString& program, const QList<QByteArray>& args, std::chrono::milliseconds wait);

} // namespace lv
