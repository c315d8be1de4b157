#include "picture/Picturefile.h"

#include "platform/win32/drives.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

namespace {

bool unnamedTemporaries = true;
void (*beforeClose)() = nullptr;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file that path stands for: symbolic links in its last place are followed (a relative link from
// its own folder), so that saving over a link replaces the file it points to and the link stays. False
// for a link that cannot be read or a chain of more than 40.
bool FollowLinks(std::string& path)
{
    for (int links = 0; links <= 40; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::vector<char> text(PATH_MAX);
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= text.size())
            return false;
        const std::string link(text.data(), static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return false;
}

// Gives the unnamed temporary file a name beside the target ("<target>.~" and six random letters or
// digits), for the rename that replaces the target.
bool NameTemporary(int fd, const std::string& target, std::string& temp)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        std::string name = target + ".~";
        for (unsigned char r : random)
            name += kLetters[r % 62];
        if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            temp = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

void APictureFileWriter::UseUnnamedTemporaries(bool use)
{
    unnamedTemporaries = use;
}

void APictureFileWriter::RunBeforeClose(void (*hook)())
{
    beforeClose = hook;
}

APictureFileWriter::~APictureFileWriter()
{
    discard();
}

void APictureFileWriter::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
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
    if (target_.empty() || target_.back() == '/' || !FollowLinks(target_))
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
    if (unnamedTemporaries)
        fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // No unnamed files here: a named one, made with a name nobody else can have taken.
        std::vector<char> pattern(target_.begin(), target_.end());
        for (char c : std::string(".~XXXXXX"))
            pattern.push_back(c);
        pattern.push_back('\0');
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            discard();
            return false;
        }
        temp_ = pattern.data();
    }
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
    // The written length is the file's length, whatever was reserved. The data is on disk before the
    // file has a name.
    off_t end = ::lseek(fd_, 0, SEEK_CUR);
    bool ok = end >= 0 && ::ftruncate(fd_, end) == 0 && ::fchmod(fd_, mode_) == 0 && ::fdatasync(fd_) == 0;
    if (ok && temp_.empty())
        ok = NameTemporary(fd_, target_, temp_);
    // Renamed while the file is still open: the temporary's name lives only from the link to the rename,
    // so a save killed at any other moment leaves no temporary behind.
    if (ok && ::rename(temp_.c_str(), target_.c_str()) == 0)
        temp_.clear(); // the name is the target's now
    else
        ok = false;
    if (beforeClose)
        beforeClose();
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    discard();
    return ok;
}

bool SavePictureFile(const APictureFileName& name, const void* data, std::size_t count)
{
    APictureFileWriter w;
    return w.Open(name) && w.Reserve(count) && w.Write(data, count) && w.Commit();
}
