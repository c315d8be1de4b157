#include "platform/win32/ownfolders.h"

#include "platform/win32/fd.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

bool MakeOwnFolders(const std::string& path)
{
    constexpr int kFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
    if (AFd(::open(path.c_str(), kFolder)))
        return true; // the common case: there already
    AFd at(::open(!path.empty() && path[0] == '/' ? "/" : ".", kFolder));
    for (std::size_t start = 0; at && start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        AFd next(::openat(at.Get(), part.c_str(), kFolder));
        if (!next && errno == ENOENT) {
            // Made only in a folder of this account's, held, so that the owner judged is the new folder's parent.
            struct stat st;
            if (::fstat(at.Get(), &st) != 0)
                return false;
            if (st.st_uid != ::geteuid()) {
                errno = EACCES;
                return false;
            }
            if (::mkdirat(at.Get(), part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
            next.Reset(::openat(at.Get(), part.c_str(), kFolder | O_NOFOLLOW));
        }
        at = std::move(next);
    }
    return static_cast<bool>(at);
}

} // namespace w32
