#include "platform/StandardStreams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace lv {

namespace {

bool gClosed[3] = {false, false, false};

bool isClosed(int fd)
{
    return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

} // namespace

void OpenClosedStandardStreams() noexcept
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (!isClosed(fd))
            continue;
        gClosed[fd] = true;
        // The lowest free descriptor is this one: the lower ones are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) // no /dev/null (a bare chroot): nothing better to put there
            return;
        if (opened != fd) { // cannot happen, but never leave it astray
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool StandardStreamWasClosed(int fd) noexcept
{
    return fd >= 0 && fd <= 2 && gClosed[fd];
}

} // namespace lv
