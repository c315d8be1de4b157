// A file descriptor owned by one object and closed with it, so that no way out of a function (an
// allocation that throws included) leaks one.
#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace w32 {

class AFd {
public:
    AFd() = default;
    explicit AFd(int fd) : fd_(fd) {}
    AFd(AFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    AFd& operator=(AFd&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    AFd(const AFd&) = delete;
    AFd& operator=(const AFd&) = delete;
    ~AFd() { Reset(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Hands the descriptor over to the caller, who closes it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held and holds fd instead. Whether the close succeeded (true when none was
    // held); errno is kept either way, for a caller on its way out with an earlier error.
    bool Reset(int fd = -1)
    {
        const int saved = errno;
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = fd;
        errno = saved;
        return closed;
    }

private:
    int fd_ = -1;
};

} // namespace w32
