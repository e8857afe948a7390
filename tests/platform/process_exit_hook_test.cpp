// The exit handler runs the hooks alive at that moment, newest first, each once;
// a hook destroyed before, wherever it sat in the list, is left out.
#include "platform/ProcessExitHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv {
namespace {

TEST(ProcessExitHook, RunsTheLiveHooksNewestFirstOnce)
{
    struct Case {
        int destroyed; // index of the hook destroyed before the exit, -1 for none
        std::string ran;
    };
    for (const Case& c : {Case{-1, "cba"}, Case{0, "cb"}, Case{1, "ca"}, Case{2, "ba"}}) {
        SCOPED_TRACE(c.destroyed);
        std::string ran;
        std::vector<std::unique_ptr<TProcessExitHook>> hooks;
        for (const char name : {'a', 'b', 'c'})
            hooks.push_back(std::make_unique<TProcessExitHook>([&ran, name] { ran += name; }));
        if (c.destroyed >= 0)
            hooks[static_cast<std::size_t>(c.destroyed)].reset();
        TProcessExitHook::RunAll();
        EXPECT_EQ(ran, c.ran);
        TProcessExitHook::RunAll();
        EXPECT_EQ(ran, c.ran) << "a hook ran twice";
    }
}

TEST(ProcessExitHook, AThrowingActionDoesNotStopTheOthers)
{
    bool olderRan = false;
    const TProcessExitHook older([&olderRan] { olderRan = true; });
    const TProcessExitHook newer([] { throw std::runtime_error("disk full"); });
    TProcessExitHook::RunAll();
    EXPECT_TRUE(olderRan);
}

} // namespace
} // namespace lv
