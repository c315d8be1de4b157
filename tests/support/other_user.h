// Acting as other accounts of the machine, for tests of what one user can do to another's files, links
// and names. Only root can take another account's identity; elsewhere the tests that need it skip.
#pragma once

#include "support/child_process.h"

#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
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

// Runs body in a child process as the user `uid` (its group of the same number, no other groups), with
// the ordinary file permissions of that user. The child's result as RunInChild gives it; 99 when the
// identity could not be taken.
inline int RunAsUser(uid_t uid, const std::function<int()>& body, int timeoutMs = 60000)
{
    return RunInChild(
        [&] {
            const gid_t gid = static_cast<gid_t>(uid);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
                return 99;
            return body();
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
