#include "platform/win32/saverecord.h"

#include "platform/win32/fileattributes.h"
#include "platform/win32/ownfolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace w32 {

namespace {

// A record: its text's length in decimal, a line break, the text. Written at once from its start, so a
// shorter text written over a longer one leaves bytes after it that its length excludes.
constexpr std::size_t kLongest = 4000; // within one page: a kill leaves one text or the other
// After the text, where the record's folder lies: the device of the folder that holds it, in decimal, a
// space, the folder's path and a zero (which earlier versions, reading the text alone, pass over). A path
// too long to leave the text its room is not written.
constexpr std::size_t kLongestLocation = 2048;

// Where the folder `name` in the folder held as `folder` lies, as a record says it; empty when unknown.
std::string LocationOf(int folder, const std::string& name)
{
    struct stat st;
    if (folder < 0 || ::fstat(folder, &st) != 0)
        return {};
    char path[kLongestLocation];
    const ssize_t n = ::readlink(AFdPath(folder).text, path, sizeof path); // without /proc, unknown
    if (n <= 0 || path[0] != '/' || static_cast<std::size_t>(n) + name.size() + 32 > kLongestLocation)
        return {};
    return std::to_string(st.st_dev) + ' ' + std::string(path, static_cast<std::size_t>(n)) + '/' + name + '\0';
}

// Whether the folder a record's location names is gone: nothing is at its path, and the nearest folder
// above it that is there lies on the device it lay on.
bool Gone(std::string_view location)
{
    const std::size_t space = location.find(' ');
    if (space == std::string_view::npos || space + 1 >= location.size() || location[space + 1] != '/')
        return false;
    dev_t device = 0;
    const char* digits = location.data();
    const auto [end, error] = std::from_chars(digits, digits + space, device);
    if (error != std::errc() || end != digits + space)
        return false;
    std::string path(location.substr(space + 1));
    struct stat st;
    for (bool first = true; !path.empty(); first = false) {
        if (::lstat(path.c_str(), &st) == 0)
            return !first && st.st_dev == device;
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        path.resize(path.rfind('/'));
    }
    return false;
}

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
        location_ = LocationOf(of_, ofName_);
        RemoveOrphans(folder_.Get(), name_);
    }
    const std::string record = std::to_string(text.size()) + "\n" + text + location_;
    if (record.size() > kLongest) {
        errno = ENAMETOOLONG;
        return false;
    }
    const ssize_t n = ::pwrite(fd_.Get(), record.data(), record.size(), 0);
    if (n != static_cast<ssize_t>(record.size())) {
        if (n >= 0)
            errno = ENOSPC;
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
    ofName_.clear();
    location_.clear();
}

void ASaveRecord::Of(int folder, const std::string& name)
{
    of_ = folder;
    ofName_ = name;
}

void ASaveRecord::RemoveOrphans(int records, const std::string& own)
{
    // Read from the descriptor held, without a stream of its own: every record a save keeps costs this.
    std::vector<std::string> names;
    alignas(dirent64) char buffer[4096];
    ssize_t n = ::lseek(records, 0, SEEK_SET) == 0 ? ::getdents64(records, buffer, sizeof buffer) : -1;
    for (; n > 0; n = ::getdents64(records, buffer, sizeof buffer))
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && entry->d_name[0] != '.' &&
                entry->d_name != own)
                names.emplace_back(entry->d_name);
        }
    for (const std::string& name : names) {
        std::string text;
        AFd held;
        if (!ReadStale(name, text, held))
            continue;
        // The location follows the text as its writer wrote it: its length in decimal, a line break, the text.
        char location[kLongestLocation];
        const off_t at = static_cast<off_t>(std::to_string(text.size()).size() + 1 + text.size());
        const ssize_t got = ::pread(held.Get(), location, sizeof location, at);
        const std::string_view after(location, got > 0 ? static_cast<std::size_t>(got) : 0);
        const std::size_t zero = after.find('\0');
        if (zero != std::string_view::npos && Gone(after.substr(0, zero)))
            RemoveStale(name, held);
    }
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
    for (const char* c = buffer.data(); c < end; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        length = length * 10 + static_cast<std::size_t>(*c - '0');
    }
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
