#include "picture/Picturefile.h"

#include "platform/win32/drives.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

std::string PicturePath(const APictureFileName& name)
{
    std::string path;
    if (!w32::WindowsToPosix(std::string_view(name.CStr(), name.Length()), path))
        path.clear();
    return path;
}

APictureFileWriter::~APictureFileWriter()
{
    discard();
}

void APictureFileWriter::discard()
{
    file_.Discard();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

bool APictureFileWriter::Open(const APictureFileName& name)
{
    discard();
    std::string target = PicturePath(name);
    if (target.empty() || target.back() == '/' || !w32::FollowLinks(target))
        return false;
    // An existing target must be a regular file without the read-only flag (the owner's write bit, which
    // counts for root too) that no reader of this program holds.
    mode_t newMode = 0;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
            return false;
        lockFd_ = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            discard();
            return false;
        }
    } else {
        newMode = 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }();
    }
    if (!file_.Begin(target, newMode)) {
        discard();
        return false;
    }
    return true;
}

bool APictureFileWriter::Reserve(std::uint64_t size)
{
    const int fd = file_.Descriptor();
    if (fd < 0 || size > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    if (size == 0)
        return true;
    int r = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (r == EOPNOTSUPP || r == EINVAL)
        return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    return r == 0;
}

bool APictureFileWriter::Write(const void* data, std::size_t count)
{
    return file_.Write(data, count);
}

bool APictureFileWriter::Commit()
{
    // The written length is the file's length, whatever was reserved.
    const int fd = file_.Descriptor();
    const off_t end = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_CUR);
    const bool ok = end >= 0 && ::ftruncate(fd, end) == 0 && file_.Commit(true);
    discard();
    return ok;
}

bool SavePictureFile(const APictureFileName& name, const void* data, std::size_t count)
{
    APictureFileWriter w;
    return w.Open(name) && w.Reserve(count) && w.Write(data, count) && w.Commit();
}
