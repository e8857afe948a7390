#include "platform/ProcessExitHook.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace lv {

namespace {

// The newest live hook. A plain pointer: it has no destructor that the exit
// handlers could run after.
TProcessExitHook* g_newest = nullptr;

extern "C" void runProcessExitHooks()
{
    TProcessExitHook::RunAll();
}

} // namespace

TProcessExitHook::TProcessExitHook(std::function<void()> action) : action_(std::move(action))
{
    // Registered at the first hook rather than at start-up: exit handlers run
    // in the reverse order of registration, together with the destructors of
    // statics, so this one runs before Qt tears down what was built before it.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(runProcessExitHooks); });
    older_ = g_newest;
    if (older_ != nullptr)
        older_->newer_ = this;
    g_newest = this;
}

TProcessExitHook::~TProcessExitHook()
{
    if (newer_ != nullptr)
        newer_->older_ = older_;
    else
        g_newest = older_;
    if (older_ != nullptr)
        older_->newer_ = newer_;
}

void TProcessExitHook::RunAll() noexcept
{
    for (TProcessExitHook* hook = g_newest; hook != nullptr;) {
        TProcessExitHook* const older = hook->older_;
        // Taken out first: a second call finds nothing left to run.
        std::function<void()> action = std::exchange(hook->action_, nullptr);
        if (action) {
            try {
                action();
            } catch (...) {
            }
        }
        hook = older;
    }
}

} // namespace lv
