#include "platform/win32/saverecord.h"
#include "platform/win32/ownfolders.h"
#include "platform/win32/recordplace.h"

#include "platform/win32/decimal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace w32 {

namespace {

// A record: its text's length in decimal, a line break, the text. Written at once from its start, so a
// shorter text written over a longer one leaves bytes after it that its length excludes.
constexpr std::size_t kLongest = 4000; // within one page: a kill leaves one text or the other

std::string StatePath()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/glimmerpress/saves";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        const passwd* pw = ::getpwuid(::geteuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    return home && *home == '/' ? std::string(home) + "/.local/state/glimmerpress/saves" : std::string();
}

// The records' folder, held; made (with the folders above it that are missing, 0700 as the state folder's
// are, each only in a folder of this user's own) when `make`. Invalid with errno when there is none or it
// is not this user's alone.
AFd OpenFolder(bool make)
{
    const std::string path = StatePath();
    if (path.empty()) {
        errno = ENOENT;
        return AFd();
    }
    AFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd && errno == ENOENT && make && MakeOwnFolders(path))
        fd.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.Get(), &st) != 0)
        return AFd();
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        errno = EPERM;
        return AFd();
    }
    return fd;
}

bool Hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

bool ASaveRecord::Write(const std::string& name, const std::string& text)
{
    if (!fd_) {
        folder_ = OpenFolder(true);
        if (!folder_)
            return false;
        fd_.Reset(::openat(folder_.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd_ || !Hold(fd_.Get())) {
            if (fd_)
                ::unlinkat(folder_.Get(), name.c_str(), 0);
            fd_.Reset();
            folder_.Reset();
            return false;
        }
        name_ = name;
        place_ = RecordPlace(of_, ofPath_, ofName_);
        RemoveOrphanRecords(folder_.Get(), name_);
    }
    const std::string record = std::to_string(text.size()) + "\n" + text + place_;
    if (record.size() > kLongest) {
        errno = ENAMETOOLONG;
        return false;
    }
    const ssize_t n = ::pwrite(fd_.Get(), record.data(), record.size(), 0);
    if (n != static_cast<ssize_t>(record.size())) {
        // A record not written whole (a full home, a quota) is no record: it goes, and its folder is
        // unrecorded.
        const int error = n >= 0 ? ENOSPC : errno;
        Remove();
        errno = error;
        return false;
    }
    return true;
}

void ASaveRecord::Remove()
{
    if (fd_)
        ::unlinkat(folder_.Get(), name_.c_str(), 0);
    Keep();
}

void ASaveRecord::Keep()
{
    fd_.Reset();
    folder_.Reset();
    name_.clear();
    of_ = -1;
    ofPath_.clear();
    ofName_.clear();
    place_.clear();
}

void ASaveRecord::Of(int folder, const std::string& path, const std::string& name)
{
    of_ = folder;
    ofPath_ = path;
    ofName_ = name;
}

bool ASaveRecord::ReadStale(const std::string& name, std::string& text, AFd& held)
{
    held.Reset();
    const AFd folder = OpenFolder(false);
    if (!folder)
        return false;
    AFd fd(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd || !Hold(fd.Get()) || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    held = std::move(fd);
    std::vector<char> buffer(kLongest);
    const ssize_t n = ::pread(held.Get(), buffer.data(), buffer.size(), 0);
    const char* end = n > 0 ? static_cast<const char*>(std::memchr(buffer.data(), '\n', static_cast<std::size_t>(n)))
                            : nullptr;
    if (!end)
        return false;
    std::size_t length = 0;
    if (!ReadDecimal(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())), length))
        return false;
    const std::size_t start = static_cast<std::size_t>(end - buffer.data()) + 1;
    if (length > static_cast<std::size_t>(n) - start)
        return false;
    text.assign(buffer.data() + start, length);
    return true;
}

void ASaveRecord::RemoveStale(const std::string& name, const AFd& held)
{
    const AFd folder = OpenFolder(false);
    struct stat named, st;
    // Only the record held: the name stands for it still, since only this user's clean-ups remove records.
    if (folder && held && ::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(held.Get(), &st) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
        ::unlinkat(folder.Get(), name.c_str(), 0);
}

} // namespace w32
