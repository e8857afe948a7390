#include "cli/StagedOutput.h"

#include "cli/CliOptions.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace lv::cli {

namespace {

bool toStandardOutput(const std::string& target)
{
    return target == kStandardStream;
}

std::string folderOf(const std::string& file)
{
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string temporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// A reader that goes away (`| head -c 10`) is a write error like any other,
// reported and cleaned up after, not a signal that ends the process on the
// spot and leaves the private folder behind.
class BrokenPipeAsError {
public:
    BrokenPipeAsError()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~BrokenPipeAsError() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    BrokenPipeAsError(const BrokenPipeAsError&) = delete;
    BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

private:
    struct sigaction previous_ {};
};

void writeAll(int fd, const std::uint8_t* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw OutputError(std::string("cannot write to standard output: ") + std::strerror(n < 0 ? errno : EIO));
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

void copyToStandardOutput(const std::string& written)
{
    const UniqueFd in(::open(written.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw OutputError("cannot read back \"" + written + "\": " + std::strerror(errno));
    const BrokenPipeAsError pipeGuard;
    std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw OutputError("cannot read back \"" + written + "\": " + std::strerror(errno));
        if (n == 0)
            return;
        writeAll(STDOUT_FILENO, chunk.data(), static_cast<std::size_t>(n));
    }
}

} // namespace

StagedOutput::StagedOutput(std::string target) : target_(std::move(target))
{
    const std::string parent = toStandardOutput(target_) ? temporaryFolder() : folderOf(target_);
    std::string name = parent + (parent.ends_with('/') ? "" : "/") + ".lentevisor-cli-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        if (toStandardOutput(target_))
            throw OutputError("cannot make a temporary folder in \"" + parent + "\": " + std::strerror(errno));
        throw OutputError("cannot write " + targetName() + ": " + std::strerror(errno));
    }
    folder_ = std::move(name);
}

StagedOutput::~StagedOutput()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string StagedOutput::targetName() const
{
    return toStandardOutput(target_) ? "standard output" : "\"" + target_ + "\"";
}

void StagedOutput::deliver(const std::string& written) const
{
    if (toStandardOutput(target_)) {
        copyToStandardOutput(written);
        return;
    }
    if (::rename(written.c_str(), target_.c_str()) != 0)
        throw OutputError("cannot write " + targetName() + ": " + std::strerror(errno));
}

} // namespace lv::cli
