#include "picture/Picturefile.h"

#include "platform/win32/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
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
void (*stepHook)(APictureFileWriter::AStep) = nullptr;

void Step(APictureFileWriter::AStep step)
{
    if (stepHook)
        stepHook(step);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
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

// A temporary's name is the target's name, ".~" and six of these.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;

bool IsTemporaryOf(const char* name, const std::string& leaf)
{
    const std::string_view n(name);
    if (n.size() != leaf.size() + 2 + kRandomLetters || n.substr(0, leaf.size()) != leaf ||
        n.substr(leaf.size(), 2) != ".~")
        return false;
    for (char c : n.substr(leaf.size() + 2))
        if (std::string_view(kLetters).find(c) == std::string_view::npos)
            return false;
    return true;
}

// Calls make with fresh temporary names of the target until one is made; false when make fails for
// another reason than a name already taken, or a hundred names were taken.
bool WithTemporaryName(const std::string& target, const std::function<bool(const std::string&)>& make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        std::string name = target + ".~";
        for (unsigned char r : random)
            name += kLetters[r % (sizeof kLetters - 1)];
        if (make(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Gives the unnamed file fd the name `name` (failing with EEXIST when the name is taken).
bool LinkUnnamed(int fd, const std::string& name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Every save holds an exclusive flock on its temporary from its making to its close, so that a
// temporary nobody holds is one that a killed save left behind.
bool Hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A save's hold on its own temporary. Where the file system has no locks the temporary goes unheld: no
// clean-up there can hold, and so remove, anything.
bool HoldOwn(int fd)
{
    return Hold(fd) || errno != EWOULDBLOCK;
}

// Removes the temporaries of the target that killed saves left: regular files of this user with the
// name of one, which no save holds.
void RemoveStaleTemporaries(const std::string& target)
{
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir)
        return;
    const int folder = ::dirfd(dir);
    const std::string leaf = LeafOf(target);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, leaf))
            continue;
        struct stat named;
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::openat(folder, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) // a temporary takes the target's permissions, which may deny reading
            fd = ::openat(folder, entry->d_name, O_WRONLY | flags);
        if (fd < 0)
            continue;
        // Removed only while held, and only if the name still stands for the file held.
        struct stat held;
        if (Hold(fd) && ::fstat(fd, &held) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

void APictureFileWriter::UseUnnamedTemporaries(bool use)
{
    unnamedTemporaries = use;
}

void APictureFileWriter::RunAtEachStep(void (*hook)(AStep))
{
    stepHook = hook;
}

APictureFileWriter::~APictureFileWriter()
{
    discard();
}

void APictureFileWriter::discard()
{
    // The name goes while the temporary is still held: once closed, the name may be another's.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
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
    RemoveStaleTemporaries(target_);
    if (unnamedTemporaries) {
        fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0 && !HoldOwn(fd_)) {
            discard();
            return false;
        }
    }
    if (fd_ < 0) {
        // No unnamed files here: a named one, made with a name nobody else has. A name that another
        // save's clean-up took between its making and its hold is given up for a new one.
        const bool made = WithTemporaryName(target_, [this](const std::string& name) {
            const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return false;
            struct stat st;
            if (!HoldOwn(fd) || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
                ::close(fd);
                errno = EEXIST; // try another name
                return false;
            }
            fd_ = fd;
            temp_ = name;
            return true;
        });
        if (!made) {
            discard();
            return false;
        }
    }
    Step(AStep::Created);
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
    if (ok)
        Step(AStep::Synced);
    bool replaced = false;
    if (ok && temp_.empty()) {
        // A new target takes the unnamed file's link at once; an existing one (or one made meanwhile) is
        // replaced by a rename straight after the temporary is named.
        struct stat st;
        replaced = ::lstat(target_.c_str(), &st) != 0 && errno == ENOENT && LinkUnnamed(fd_, target_);
        if (!replaced)
            ok = WithTemporaryName(target_, [this](const std::string& name) {
                if (!LinkUnnamed(fd_, name))
                    return false;
                temp_ = name;
                return true;
            });
    }
    if (ok && !replaced) {
        Step(AStep::Named);
        ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
        if (ok)
            temp_.clear(); // the name is the target's now
    }
    if (!ok) {
        discard();
        return false;
    }
    // Closed only now: the temporary is held until it is the target, so no clean-up takes it for a
    // killed save's.
    Step(AStep::Replaced);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    discard();
    return closed;
}

bool SavePictureFile(const APictureFileName& name, const void* data, std::size_t count)
{
    APictureFileWriter w;
    return w.Open(name) && w.Reserve(count) && w.Write(data, count) && w.Commit();
}
