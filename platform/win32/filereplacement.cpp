#include "platform/win32/filereplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace w32 {

namespace {

bool unnamedTemporaries = true;
void (*stepHook)(AFileReplacement::AStep) = nullptr;

void Step(AFileReplacement::AStep step)
{
    if (stepHook)
        stepHook(step);
}

// Keeps errno across clean-up calls on a way out.
struct AKeepErrno {
    int saved = errno;
    ~AKeepErrno() { errno = saved; }
};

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

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The system's rule for links in sticky folders that every user may write (fs.protected_symlinks), which a
// link read by hand would step past: there only a link of the follower's own or of the folder's owner is
// followed, so that nobody can aim another user's writes through a link planted in /tmp.
bool MayFollow(const struct stat& folder, const struct stat& link)
{
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// What marks a temporary of the program's own: its name, the target's name cut to leave room within
// NAME_MAX (at the start of a character), this marker and random letters; and an extended attribute that
// holds the target's name, set while the file has no name or just after it is made.
constexpr char kMarker[] = ".~glimmerpress-";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 12;
constexpr char kMark[] = "user.glimmerpress.temporary";

std::string TemporaryPrefix(const std::string& leaf)
{
    std::size_t keep = std::min(leaf.size(), std::size_t(NAME_MAX) - (sizeof kMarker - 1) - kRandomLetters);
    while (keep > 0 && keep < leaf.size() && (static_cast<unsigned char>(leaf[keep]) & 0xC0) == 0x80)
        --keep;
    return leaf.substr(0, keep) + kMarker;
}

bool IsTemporaryName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + kRandomLetters || name.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : name.substr(prefix.size()))
        if (std::string_view(kLetters).find(c) == std::string_view::npos)
            return false;
    return true;
}

// Marks the temporary fd as one of the target named leaf. A file system that keeps no marks leaves the
// name to tell it; a mark that cannot be set only keeps a clean-up from ever taking the file.
void Mark(int fd, const std::string& leaf)
{
    ::fsetxattr(fd, kMark, leaf.data(), leaf.size(), 0);
}

// Whether the file fd carries the mark of a temporary of the target named leaf; on a file system that
// keeps no marks, the name and the other checks decide alone.
bool Marked(int fd, const std::string& leaf)
{
    std::string value(leaf.size() + 1, '\0');
    const ssize_t n = ::fgetxattr(fd, kMark, value.data(), value.size());
    if (n < 0)
        return errno == ENOTSUP;
    return static_cast<std::size_t>(n) == leaf.size() && value.compare(0, leaf.size(), leaf) == 0;
}

// What only a temporary that a killed replacement of this user left can be: a regular file of this user
// without a second name (a hard link made to another of the user's files keeps both).
bool MayBeStale(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// Calls make with fresh temporary names (prefix and random letters) until one is made; false when make
// fails for another reason than a name already taken, or a hundred names were taken.
bool WithTemporaryName(const std::string& prefix, const std::function<bool(const std::string&)>& make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        std::string name = prefix;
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

// Every replacement holds an exclusive flock on its temporary from its making to its close, so that a
// temporary nobody holds is one that a killed replacement left behind.
bool Hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A replacement's hold on its own temporary. Where the file system has no locks the temporary goes unheld:
// no clean-up there can hold, and so remove, anything.
bool HoldOwn(int fd)
{
    return Hold(fd) || errno != EWOULDBLOCK;
}

// Removes the temporaries that killed replacements of the target left in its folder.
void RemoveStaleTemporaries(const std::string& folderPath, const std::string& leaf, const std::string& prefix)
{
    DIR* dir = ::opendir(folderPath.c_str());
    if (!dir)
        return;
    const int folder = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, prefix))
            continue;
        struct stat named;
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !MayBeStale(named))
            continue;
        const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::openat(folder, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) // a temporary takes the target's permissions, which may deny reading
            fd = ::openat(folder, entry->d_name, O_WRONLY | flags);
        if (fd < 0)
            continue;
        // Judged and removed only while held, and only if the name still stands for the file held.
        struct stat held;
        if (Hold(fd) && ::fstat(fd, &held) == 0 && MayBeStale(held) && Marked(fd, leaf) &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

bool FollowLinks(std::string& path)
{
    for (int links = 0; links <= 40; ++links) {
        const std::string folderPath = FolderOf(path);
        const std::string leaf = LeafOf(path);
        // The folder is held while its link is judged and read, so that both are of the same folder.
        const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat link;
        if (folder < 0 || ::fstatat(folder, leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) {
            if (folder >= 0)
                ::close(folder);
            return true; // no link here: whatever uses the path says why it cannot, if it cannot
        }
        struct stat st;
        std::vector<char> text(PATH_MAX);
        ssize_t n = -1;
        int error = EACCES;
        if (::fstat(folder, &st) == 0 && MayFollow(st, link)) {
            n = ::readlinkat(folder, leaf.c_str(), text.data(), text.size());
            error = n < 0 ? errno : ENAMETOOLONG;
        }
        ::close(folder);
        if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) {
            errno = n == 0 ? ENOENT : error;
            return false;
        }
        const std::string target(text.data(), static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : InFolder(folderPath, target);
    }
    errno = ELOOP;
    return false;
}

void AFileReplacement::UseUnnamedTemporaries(bool use)
{
    unnamedTemporaries = use;
}

void AFileReplacement::RunAtEachStep(void (*hook)(AStep))
{
    stepHook = hook;
}

AFileReplacement::~AFileReplacement()
{
    Discard();
}

void AFileReplacement::Discard()
{
    AKeepErrno keep;
    // The name goes while the temporary is still held: once closed, the name may be another's.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool AFileReplacement::Begin(const std::string& target, mode_t newMode)
{
    Discard();
    target_ = target;
    const std::string folder = FolderOf(target), leaf = LeafOf(target), prefix = TemporaryPrefix(leaf);
    prefix_ = InFolder(folder, prefix);
    struct stat old;
    const bool existed = ::stat(target.c_str(), &old) == 0;
    mode_ = existed ? old.st_mode & 07777 : newMode;
    uid_ = existed ? old.st_uid : ::geteuid();
    gid_ = existed ? old.st_gid : ::getegid();
    RemoveStaleTemporaries(folder, leaf, prefix);
    if (unnamedTemporaries) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            Mark(fd_, leaf);
            if (!HoldOwn(fd_)) {
                Discard();
                return false;
            }
        }
    }
    if (fd_ < 0) {
        // No unnamed files here: a named one, made with a name nobody else has, and marked before it is
        // held. One that another clean-up took between its making and its hold is given up for a new name.
        const bool made = WithTemporaryName(prefix_, [&](const std::string& name) {
            const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return false;
            Mark(fd, leaf);
            struct stat st, named;
            if (!HoldOwn(fd) || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
                // A clean-up that held it before it was marked keeps it: the name made here goes.
                if (::fstat(fd, &st) == 0 && st.st_nlink != 0 && ::lstat(name.c_str(), &named) == 0 &&
                    named.st_dev == st.st_dev && named.st_ino == st.st_ino)
                    ::unlink(name.c_str());
                ::close(fd);
                errno = EEXIST; // try another name
                return false;
            }
            fd_ = fd;
            temp_ = name;
            return true;
        });
        if (!made) {
            Discard();
            return false;
        }
    }
    Step(AStep::Created);
    return true;
}

bool AFileReplacement::Write(const void* data, std::size_t count)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    auto* p = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// The replaced file's owner and group, where the process may give them (else the group alone, if it may),
// and its mode, set last because a change of owner clears the set-id bits. Done just before the temporary
// takes the target's place: a temporary given away is no longer this user's to clean up.
void AFileReplacement::Settle()
{
    if (uid_ != ::geteuid() || gid_ != ::getegid()) {
        if (::fchown(fd_, uid_, gid_) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), gid_);
    }
    ::fchmod(fd_, mode_);
}

bool AFileReplacement::Commit(bool sync)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // The data is on disk before the file has the target's name.
    bool ok = !sync || ::fdatasync(fd_) == 0;
    if (ok)
        Step(AStep::Synced);
    bool replaced = false;
    if (ok && temp_.empty()) {
        // A new target takes the unnamed file's link at once; an existing one (or one made meanwhile) is
        // replaced by a rename straight after the temporary is named.
        struct stat st;
        if (::lstat(target_.c_str(), &st) != 0 && errno == ENOENT) {
            Settle();
            replaced = LinkUnnamed(fd_, target_);
        }
        if (!replaced)
            ok = WithTemporaryName(prefix_, [this](const std::string& name) {
                if (!LinkUnnamed(fd_, name))
                    return false;
                temp_ = name;
                return true;
            });
    }
    if (ok && !replaced) {
        Step(AStep::Named);
        Settle();
        ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
        if (ok)
            temp_.clear(); // the name is the target's now
    }
    if (!ok) {
        Discard();
        return false;
    }
    // The new file is the target's: the mark of a temporary goes. Closed only now, the temporary is held
    // until it is the target, so that no clean-up takes it for a killed replacement's.
    ::fremovexattr(fd_, kMark);
    Step(AStep::Replaced);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

} // namespace w32
