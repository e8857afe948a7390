#include "cli/OutputTarget.h"

#include "cli/CliOptions.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace lv::cli {

namespace {

// As many links in a row as the kernel follows in a path.
constexpr int kMaxLinksFollowed = 40;

struct Resolved {
    std::string path;
    std::optional<struct stat> existing; // unset: nothing there yet
    bool throughProc = false;            // a link of /proc stands at path: see resolve()
};

std::string readLink(const std::string& link, int& error)
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            error = errno;
            return {};
        }
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

bool onProc(const std::string& folder)
{
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// Follows `target` link by link to what it leads to, which may not exist
// (a dangling link: the file it names is the one made, as with `>`).
// The links of /proc (/dev/stdout is /proc/self/fd/1) lead to an open file,
// a pipe, a terminal, not to the name their text shows: following stops at
// them, and open() takes them where they lead.
// Returns 0, or the errno that makes the target unusable.
int resolve(const std::string& target, Resolved& out)
{
    std::string path = target;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return errno;
            out.path = path;
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            out.path = path;
            out.existing = info;
            return 0;
        }
        if (onProc(FolderOf(path))) {
            out.path = path;
            out.throughProc = true;
            if (::stat(path.c_str(), &info) == 0) // else open() says why
                out.existing = info;
            return 0;
        }
        if (followed == kMaxLinksFollowed)
            return ELOOP;
        int error = 0;
        std::string link = readLink(path, error);
        if (error != 0)
            return error;
        path = link.starts_with('/') ? std::move(link) : FolderOf(path) + "/" + link;
    }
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

} // namespace

std::string FolderOf(const std::string& file)
{
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string TemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

OutputTarget::OutputTarget(std::string target) : target_(std::move(target))
{
    if (target_ == kStandardStream) {
        way_ = Way::StandardOutput;
        stagingFolder_ = TemporaryFolder();
        return;
    }
    Resolved resolved;
    if (const int error = resolve(target_, resolved); error != 0)
        throw OutputError("cannot write " + name() + ": " + std::strerror(error));
    path_ = std::move(resolved.path);
    const std::string folder = FolderOf(path_);
    stagedBeside_ = true;
    if (resolved.throughProc && !(resolved.existing && S_ISDIR(resolved.existing->st_mode))) {
        way_ = Way::WriteThrough;
        stagedBeside_ = false;
    } else if (!resolved.existing) {
        way_ = Way::NewFile;
    } else if (S_ISDIR(resolved.existing->st_mode)) {
        throw OutputError("cannot write " + name() + ": " + std::strerror(EISDIR));
    } else if (!S_ISREG(resolved.existing->st_mode)) {
        way_ = Way::WriteThrough;
        stagedBeside_ = false;
    } else if (::access(folder.c_str(), W_OK) != 0 && ::access(path_.c_str(), W_OK) == 0) {
        way_ = Way::WriteThrough; // the file may be written, its folder not: nothing can be renamed there
        stagedBeside_ = false;
    } else {
        way_ = resolved.existing->st_nlink > 1 ? Way::WriteThrough : Way::Replace;
    }
    stagingFolder_ = stagedBeside_ ? folder : TemporaryFolder();
}

std::string OutputTarget::name() const
{
    return way_ == Way::StandardOutput ? "standard output" : "\"" + target_ + "\"";
}

namespace {

[[noreturn]] void cannotWrite(const std::string& name, int error)
{
    if (name == "standard output")
        throw OutputError(std::string("cannot write to standard output: ") + std::strerror(error));
    throw OutputError("cannot write " + name + ": " + std::strerror(error));
}

void writeAll(int fd, const std::uint8_t* data, std::size_t count, const std::string& name)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            cannotWrite(name, n < 0 ? errno : EIO);
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

// Copies the whole file `in` (named `written`) into `out`, where it stands.
void copyAll(int in, const std::string& written, int out, const std::string& name)
{
    const BrokenPipeAsError pipeGuard;
    std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw OutputError("cannot read back \"" + written + "\": " + std::strerror(errno));
        if (n == 0)
            return;
        writeAll(out, chunk.data(), static_cast<std::size_t>(n), name);
    }
}

// A descriptor for the caller's UniqueFd.
int openWritten(const std::string& written)
{
    const int in = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw OutputError("cannot read back \"" + written + "\": " + std::strerror(errno));
    return in;
}

// The bytes of `written` into the file at `path`, over its old ones.
void writeInto(const std::string& written, const std::string& path, const std::string& name)
{
    const UniqueFd in(openWritten(written));
    // No O_CREAT: it is there, and if it went meanwhile nothing is made in its place.
    // A FIFO waits here for its reader, as it does for the shell.
    const UniqueFd out(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (out.get() < 0)
        cannotWrite(name, errno);
    struct stat target {};
    struct stat source {};
    if (::fstat(out.get(), &target) != 0 || ::fstat(in.get(), &source) != 0)
        cannotWrite(name, errno);
    if (!S_ISREG(target.st_mode)) {
        copyAll(in.get(), written, out.get(), name);
        return;
    }
    // Space first: a full disk refuses here, with the old bytes still whole.
    // (A file system that cannot reserve is written all the same.)
    if (source.st_size > 0 && ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, source.st_size) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        cannotWrite(name, errno);
    copyAll(in.get(), written, out.get(), name);
    if (::ftruncate(out.get(), source.st_size) != 0)
        cannotWrite(name, errno);
}

void renameOnto(const std::string& written, const std::string& path, const std::string& name)
{
    if (::rename(written.c_str(), path.c_str()) != 0)
        cannotWrite(name, errno);
}

// Renames `written` over the regular file at `path` with that file's
// permissions, owner and group; where the owner or group cannot be given
// (another user's file we may write), writes into the file instead.
void replace(const std::string& written, const std::string& path, const std::string& name)
{
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) { // gone meanwhile
        renameOnto(written, path, name);
        return;
    }
    {
        const UniqueFd staged(openWritten(written));
        struct stat now {};
        if (::fstat(staged.get(), &now) != 0)
            cannotWrite(name, errno);
        if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid)
            && ::fchown(staged.get(), old.st_uid, old.st_gid) != 0) {
            writeInto(written, path, name);
            return;
        }
        // After the owner: giving a file away clears its set-user-ID bit.
        if (::fchmod(staged.get(), old.st_mode & 07777) != 0)
            cannotWrite(name, errno);
    }
    renameOnto(written, path, name);
}

} // namespace

void OutputTarget::deliver(const std::string& written) const
{
    switch (way_) {
    case Way::StandardOutput: {
        const UniqueFd in(openWritten(written));
        copyAll(in.get(), written, STDOUT_FILENO, name());
        return;
    }
    case Way::NewFile: renameOnto(written, path_, name()); return;
    case Way::Replace: replace(written, path_, name()); return;
    case Way::WriteThrough: writeInto(written, path_, name()); return;
    }
}

} // namespace lv::cli
