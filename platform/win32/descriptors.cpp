#include "platform/win32/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace w32 {

std::string DescriptorShortage()
{
    // A few: what a failed step let go of on its way out must not hide the shortage that failed it.
    constexpr int kFew = 4;
    int opened[kFew];
    int n = 0;
    bool spent = false;
    while (n < kFew) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            spent = errno == EMFILE || errno == ENFILE;
            break;
        }
        opened[n++] = fd;
    }
    while (n > 0)
        ::close(opened[--n]);
    if (!spent)
        return {};
    std::string text = "too few file descriptors";
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        text += ": the limit is " + std::to_string(limit.rlim_cur);
    return text;
}

} // namespace w32
