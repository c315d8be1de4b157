// A file descriptor closed with its owner, so that a failure between an open and its close (an allocation
// that throws) leaves no descriptor behind.
#pragma once

#include <unistd.h>

namespace w32 {

class AOwnedDescriptor {
public:
    explicit AOwnedDescriptor(int fd = -1) noexcept : fd_(fd) {}
    ~AOwnedDescriptor() { Reset(); }
    AOwnedDescriptor(AOwnedDescriptor&& other) noexcept : fd_(other.Release()) {}
    AOwnedDescriptor& operator=(AOwnedDescriptor&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    AOwnedDescriptor(const AOwnedDescriptor&) = delete;
    AOwnedDescriptor& operator=(const AOwnedDescriptor&) = delete;

    int Get() const noexcept { return fd_; }
    bool Valid() const noexcept { return fd_ >= 0; }
    // The descriptor, no longer closed here.
    int Release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() noexcept
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

} // namespace w32
