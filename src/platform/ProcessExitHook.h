#pragma once
// An action to run if the process ends through exit() while the hook lives.
//
// Some ends of the program never come back to main(): Qt's xcb plugin calls
// exit(1) from inside the event loop when the connection to the X server
// breaks (the server died, the session ended), and Xlib does the same on a
// fatal I/O error. Objects on main()'s stack are still alive then but their
// destructors never run; handlers registered with std::atexit do run.
#include <functional>

namespace lv {

class TProcessExitHook {
public:
    // The action must not need the X server: at exit it is usually gone.
    // Exceptions from it are swallowed, the process is ending anyway.
    explicit TProcessExitHook(std::function<void()> action);
    ~TProcessExitHook();

    TProcessExitHook(const TProcessExitHook&) = delete;
    TProcessExitHook& operator=(const TProcessExitHook&) = delete;

    // Runs the actions of the live hooks, the newest first, each at most once.
    // What the process does at exit; public so that it can be tried without exiting.
    static void RunAll() noexcept;

private:
    std::function<void()> action_;
    // The live hooks form a list through these, so that no static container
    // has to outlive the exit handlers.
    TProcessExitHook* older_ = nullptr;
    TProcessExitHook* newer_ = nullptr;
};

} // namespace lv
