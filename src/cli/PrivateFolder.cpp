#include "cli/PrivateFolder.h"

#include "cli/StagedOutput.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::cli {

namespace {

// A leftover has not changed for this long: no run of any version is still at it.
constexpr std::time_t kLeftoverAgeSeconds = 60;

// The folders alive in this process, where the signal handler finds them:
// nothing in it may allocate or lock.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<int> fd{-1}; // published once path holds the name
    char path[PATH_MAX] = {};
};
constexpr int kSlots = 4;
Slot gSlots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes what is in the open folder `fd` (files, and folders once empty).
// Safe in a signal handler: raw directory reads into a buffer on the stack.
void emptyFolder(int fd) noexcept
{
    alignas(struct dirent64) char buffer[4096];
    for (int round = 0; round < 8; ++round) { // again while removing uncovers more
        if (::lseek(fd, 0, SEEK_SET) < 0)
            return;
        bool removed = false;
        for (;;) {
            const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (isDotOrDotDot(entry->d_name))
                    continue;
                if (::unlinkat(fd, entry->d_name, 0) == 0 || ::unlinkat(fd, entry->d_name, AT_REMOVEDIR) == 0)
                    removed = true;
            }
        }
        if (!removed)
            return;
    }
}

// SIGINT, SIGTERM, SIGHUP: take our folders away, then end as the signal
// would have ended the process (SA_RESETHAND put the default action back;
// the signal raised here comes in when the handler returns).
extern "C" void removeFoldersAndEnd(int signal)
{
    const int savedErrno = errno;
    for (Slot& slot : gSlots) {
        const int fd = slot.fd.exchange(-1);
        if (fd >= 0) {
            emptyFolder(fd);
            ::rmdir(slot.path);
        }
    }
    errno = savedErrno;
    ::raise(signal);
}

// Once per process, for each end signal whose action is still the default:
// one that the caller ignores (nohup, a background job's SIGINT) stays ignored.
void catchEndSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kEndSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
                || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = removeFoldersAndEnd;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// The end signals held off on this thread while a folder is made and noted,
// so that none comes between the two.
class EndSignalsHeld {
public:
    EndSignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kEndSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~EndSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t previous_ {};
};

int takeSlot(const std::string& path, int fd)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (gSlots[i].taken.compare_exchange_strong(expected, true)) {
            std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
            gSlots[i].fd.store(fd);
            return i;
        }
    }
    return -1;
}

} // namespace

void ClearLeftoverPrivateFolders(const std::string& parent) noexcept
{
    DIR* dir = ::opendir(parent.c_str());
    if (dir == nullptr)
        return;
    const int parentFd = ::dirfd(dir);
    const std::size_t prefixLength = std::strlen(PrivateFolder::kPrefix);
    const std::time_t now = std::time(nullptr);
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, PrivateFolder::kPrefix, prefixLength) != 0)
            continue;
        // Through its descriptor from here on: whatever is renamed in its
        // place meanwhile, only this folder is emptied.
        const int fd = ::openat(parentFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && now - info.st_mtime >= kLeftoverAgeSeconds
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            emptyFolder(fd);
            ::unlinkat(parentFd, entry->d_name, AT_REMOVEDIR);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

PrivateFolder::PrivateFolder(const std::string& parent, const std::string& failureText)
{
    ClearLeftoverPrivateFolders(parent);
    catchEndSignals();
    const EndSignalsHeld held;
    std::string name = parent + (parent.ends_with('/') ? "" : "/") + kPrefix + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
        throw OutputError(failureText + std::strerror(errno));
    fd_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        ::rmdir(name.c_str());
        throw OutputError(failureText + std::strerror(error));
    }
    ::flock(fd_, LOCK_EX | LOCK_NB); // where locks are not kept (some network file systems), leftovers stay
    path_ = std::move(name);
    slot_ = takeSlot(path_, fd_);
}

PrivateFolder::~PrivateFolder()
{
    // Whoever takes the descriptor out of the slot first, this or the signal
    // handler, removes the folder.
    const bool ours = slot_ < 0 || gSlots[slot_].fd.exchange(-1) >= 0;
    if (ours) {
        emptyFolder(fd_);
        ::rmdir(path_.c_str());
    }
    ::close(fd_);
    if (slot_ >= 0)
        gSlots[slot_].taken.store(false);
}

} // namespace lv::cli
