#include "picture/Picturefile.h"

#include "platform/win32/drives.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
        fd_ = -1;
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

bool APictureFileWriter::Open(const APictureFileName& name)
{
    discard();
    target_ = PicturePath(name);
    if (target_.empty() || target_.back() == '/')
        return false;
    // An existing target must be a regular file without the read-only flag (the owner's write bit, which
    // counts for root too) that no reader of this program holds.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
            return false;
        mode_ = st.st_mode & 07777;
        lockFd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            discard();
            return false;
        }
    } else {
        mode_ = 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }();
    }
    std::vector<char> pattern(target_.begin(), target_.end());
    for (char c : std::string(".~XXXXXX"))
        pattern.push_back(c);
    pattern.push_back('\0');
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        discard();
        return false;
    }
    temp_ = pattern.data();
    return true;
}

bool APictureFileWriter::Reserve(std::uint64_t size)
{
    if (fd_ < 0 || size > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    if (size == 0)
        return true;
    int r = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
    if (r == EOPNOTSUPP || r == EINVAL)
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
    return r == 0;
}

bool APictureFileWriter::Write(const void* data, std::size_t count)
{
    if (fd_ < 0)
        return false;
    auto* p = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool APictureFileWriter::Commit()
{
    if (fd_ < 0)
        return false;
    // The written length is the file's length, whatever was reserved.
    off_t end = ::lseek(fd_, 0, SEEK_CUR);
    bool ok = end >= 0 && ::ftruncate(fd_, end) == 0 && ::fchmod(fd_, mode_) == 0 && ::fdatasync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok)
        ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok)
        ::unlink(temp_.c_str());
    discard();
    return ok;
}

bool SavePictureFile(const APictureFileName& name, const void* data, std::size_t count)
{
    APictureFileWriter w;
    return w.Open(name) && w.Reserve(count) && w.Write(data, count) && w.Commit();
}
