/*
 * Finds the capture program from the running executable's own location and replaces this process
 * with it. The folder comes from /proc/self/exe, two places are tried in order, and the first
 * executable match goes to execv with the caller's arguments. A successful exec does not return,
 * so coming back means the hand-over failed.
 */
#include "cli/CaptureHelper.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#ifndef LV_CAPTURE_HELPER_FROM_BINDIR
#define LV_CAPTURE_HELPER_FROM_BINDIR "../libexec/lentevisor"
#endif

namespace lv::cli {

namespace {

constexpr const char* kHelperName = "lentevisor-cli-capture";

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

std::string ownFolder()
{
    // Given a null buffer, realpath allocates the result with malloc, hence the deleter that calls
    // free.
    const std::unique_ptr<char, FreeDeleter> self(::realpath("/proc/self/exe", nullptr));
    if (!self)
        return {};
    std::string path(self.get());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool isExecutableFile(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindCaptureHelper()
{
    const std::string folder = ownFolder();
    if (folder.empty())
        return {};
    for (const std::string& candidate : {folder + "/" + kHelperName,
             folder + "/" + LV_CAPTURE_HELPER_FROM_BINDIR + "/" + kHelperName}) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

int ExecCaptureHelper(int argc, char** argv)
{
    const std::string helper = FindCaptureHelper();
    if (helper.empty()) {
        std::fprintf(stderr, "lentevisor-cli: this build has no capture (%s is not installed)\n", kHelperName);
        return 1;
    }
    std::vector<char*> args;
    // With argc 3: the helper's path, two arguments and the closing null, four entries in all.
    args.reserve(static_cast<std::size_t>(argc) + 1);
    args.push_back(const_cast<char*>(helper.c_str()));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    // Exec discards this process's stdio buffers, so pending output would be lost without the
    // flush.
    std::fflush(stdout);
    ::execv(helper.c_str(), args.data());
    std::fprintf(stderr, "lentevisor-cli: cannot start %s: %s\n", helper.c_str(), std::strerror(errno));
    return 1;
}

} // namespace lv::cli
