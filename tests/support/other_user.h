// Acting as other accounts of the machine, for tests of what one user can do to another's files, links
// and names. Only root can take another account's identity; elsewhere the tests that need it skip.
#pragma once

#include "support/child_process.h"

#include <csignal>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Accounts that need not exist in the password database: the kernel knows users by number alone.
inline constexpr uid_t kUserA = 1001; // plants links and names
inline constexpr uid_t kUserB = 1002; // the one who saves or starts
inline constexpr uid_t kUserC = 1003; // a third party whose files are aimed at

// Why the tests that act as other users cannot run here; empty when they can.
inline std::string OtherUsersUnavailable()
{
    return ::geteuid() == 0 ? std::string() : "only root can act as another user";
}

// This process becomes the user `uid`: its group of the same number, no other groups. False when it
// could not (then it may be part way).
inline bool BecomeUser(uid_t uid)
{
    const gid_t gid = static_cast<gid_t>(uid);
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// Runs body in a child process as the user `uid` (its group of the same number, no other groups), with
// the ordinary file permissions of that user. The child's result as RunInChild gives it; 99 when the
// identity could not be taken.
inline int RunAsUser(uid_t uid, const std::function<int()>& body, int timeoutMs = 60000)
{
    return RunInChild(
        [&] {
            return BecomeUser(uid) ? body() : 99;
        },
        timeoutMs);
}

// A folder shared by every user, as /tmp is: mode 1777, owned by root.
inline bool MakeSharedFolder(const std::string& path)
{
    return (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) && ::chown(path.c_str(), 0, 0) == 0 &&
           ::chmod(path.c_str(), 01777) == 0;
}

// A folder of the user's own, mode 0755.
inline bool MakeOwnFolder(const std::string& path, uid_t uid)
{
    return (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) &&
           ::chown(path.c_str(), uid, static_cast<gid_t>(uid)) == 0 && ::chmod(path.c_str(), 0755) == 0;
}

// An exclusive flock that the user `uid` holds on a file, as `flock -x` run by that user would, until the
// object ends: a child process with that identity opens the file for reading, locks it and waits until it
// is ended. Held() is false when the child could not take the identity, open the file or lock it.
class AOtherUsersLock {
public:
    AOtherUsersLock(uid_t uid, const std::string& path)
    {
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(release, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const char* file = path.c_str();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char held = 0;
            if (BecomeUser(uid)) {
                const int fd = ::open(file, O_RDONLY | O_NOCTTY);
                held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            }
            (void)!::write(ready[1], &held, 1);
            char end;
            (void)!::read(release[0], &end, 1); // ends with the parent, should it end first
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 0;
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    // Ends the holder, which a holder forked later may keep from seeing its side closed.
    ~AOtherUsersLock()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (release_ >= 0)
            ::close(release_);
    }
    AOtherUsersLock(const AOtherUsersLock&) = delete;
    AOtherUsersLock& operator=(const AOtherUsersLock&) = delete;
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};
