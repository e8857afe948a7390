#pragma once
// A file descriptor of ours, closed on every path out of its scope.
#include <unistd.h>

namespace lv {

class UniqueFd {
public:
    // -1 (what a failed open() or socket() gives) holds nothing.
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace lv
