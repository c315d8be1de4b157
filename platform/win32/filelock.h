// An exclusive flock on a file, held for the object's life: the lock beside the settings store and the
// locks of the runtime folder.
#pragma once

#include <string>

namespace w32 {

class AFileLock {
public:
    // Opens `path` (made 0600 when missing) with the extra open `flags` (O_NOFOLLOW) and waits for the
    // lock. Not held when the file cannot be opened or locked; an empty path is never held.
    explicit AFileLock(const std::string& path, int flags = 0);
    ~AFileLock();
    AFileLock(const AFileLock&) = delete;
    AFileLock& operator=(const AFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace w32
