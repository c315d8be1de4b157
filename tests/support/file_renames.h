// Counts the files renamed into a folder under one name while the object lives (inotify), to tell how many
// times a file was replaced whole.
#pragma once

#include <cstring>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

class AFileRenames {
public:
    AFileRenames(const std::string& folder, std::string name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name))
    {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~AFileRenames()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    AFileRenames(const AFileRenames&) = delete;
    AFileRenames& operator=(const AFileRenames&) = delete;

    // The renames onto the name so far (-1 when the folder cannot be watched).
    int Count()
    {
        if (fd_ < 0)
            return -1;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                // Renames from other names come between, so that no two are merged into one event.
                if ((event.mask & IN_MOVED_TO) && event.len > 0 && name_ == name)
                    ++count_;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        return count_;
    }

private:
    int fd_;
    std::string name_;
    int count_ = 0;
};
