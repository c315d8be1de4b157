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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace w32 {

namespace {

bool unnamedTemporaries = true;
bool exchanges = true;
void (*stepHook)(AFileReplacement::AStep) = nullptr;
void (*examinedHook)() = nullptr;
int accessListFault = 0;

void Step(AFileReplacement::AStep step)
{
    if (stepHook)
        stepHook(step);
}

bool Same(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path under /proc by which a descriptor's file is reached again (also one opened with O_PATH).
struct AFdPath {
    explicit AFdPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
    char text[32];
};

// The umask, read where the system shows it: setting it to read it back would leave the other threads a
// moment of umask 0.
mode_t Umask()
{
    AFd status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    char text[4096];
    const ssize_t n = status ? ::read(status.Get(), text, sizeof text - 1) : -1;
    if (n > 0) {
        text[n] = '\0';
        if (const char* line = std::strstr(text, "\nUmask:"))
            return static_cast<mode_t>(std::strtoul(line + 7, nullptr, 8)) & 0777;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The system's rule for links in sticky folders that every user may write (fs.protected_symlinks), which a
// link read by hand would step past: there only a link of the follower's own or of the folder's owner is
// followed, so that nobody can aim another user's writes through a link planted in /tmp.
bool MayFollow(const struct stat& folder, const struct stat& link)
{
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Where a path leads when links are followed by that rule in every part of it: its folder (held), the
// name in it and what stands there (held with O_PATH; none when nothing does).
struct APlace {
    AFd folder;
    std::string leaf;
    AFd file;
    bool followed = false; // the path's last part was a link
    bool refused = false;  // a link was not followed by the rule
};

// Pushes the parts of path on `pending`, whose last element is the next part to go.
void PushParts(std::vector<std::string>& pending, std::string_view path)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > at)
            parts.emplace_back(path.substr(at, end - at));
        at = end + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// Each part is opened in the folder held before it, without following it, so that what is judged a link
// (or a folder) is what is read (or entered).
bool Locate(const std::string& path, APlace& place)
{
    place = APlace{};
    std::vector<std::string> pending;
    PushParts(pending, path);
    AFd folder(::open(!path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return false;
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        AFd at(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!at) {
            if (!last || errno != ENOENT)
                return false;
            place.folder = std::move(folder);
            place.leaf = std::move(name);
            return true;
        }
        struct stat st;
        if (::fstat(at.Get(), &st) != 0)
            return false;
        if (S_ISLNK(st.st_mode)) {
            struct stat in;
            if (++links > 40) {
                errno = ELOOP;
                return false;
            }
            if (::fstat(folder.Get(), &in) != 0)
                return false;
            if (!MayFollow(in, st)) {
                place.refused = true;
                errno = EACCES;
                return false;
            }
            std::string text(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(at.Get(), "", text.data(), text.size());
            if (n <= 0 || n >= static_cast<ssize_t>(text.size())) {
                errno = n == 0 ? ENOENT : n > 0 ? ENAMETOOLONG : errno;
                return false;
            }
            text.resize(static_cast<std::size_t>(n));
            if (text[0] == '/')
                folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!folder)
                return false;
            place.followed = place.followed || last;
            PushParts(pending, text);
            continue;
        }
        if (last) {
            place.folder = std::move(folder);
            place.leaf = std::move(name);
            place.file = std::move(at);
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        folder = std::move(at);
    }
    errno = EISDIR; // the path ends in a folder
    return false;
}

// What marks a temporary of the program's own: its name, the target's name cut to leave room within
// NAME_MAX (at the start of a character), this marker and random letters; and an extended attribute that
// holds the target's name, set while the file has no name or just after it is made.
constexpr char kMarker[] = ".~glimmerpress-";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 12;
constexpr char kMark[] = "user.glimmerpress.temporary";
constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultList[] = "system.posix_acl_default";
// The names like a temporary's that one clean-up examines beyond their spelling, chosen at random among
// all there: others may plant any number of them in a shared folder.
constexpr std::size_t kExaminedPerCleanUp = 16;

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

// Gives the unnamed file fd the name `name` in folder (failing with EEXIST when the name is taken).
bool LinkUnnamed(int fd, int folder, const std::string& name)
{
    if (::linkat(AT_FDCWD, AFdPath(fd).text, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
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

// Removes the temporary of the target named leaf that a killed replacement left under `name`, if it is one.
void RemoveIfStale(int folder, const char* name, const std::string& leaf)
{
    if (examinedHook)
        examinedHook();
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !MayBeStale(named))
        return;
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    AFd fd(::openat(folder, name, O_RDONLY | flags));
    if (!fd && errno == EACCES) // a temporary takes the target's permissions, which may deny reading
        fd.Reset(::openat(folder, name, O_WRONLY | flags));
    // Judged and removed only while held, and only if the name still stands for the file held.
    struct stat held;
    if (fd && Hold(fd.Get()) && ::fstat(fd.Get(), &held) == 0 && MayBeStale(held) && Marked(fd.Get(), leaf) &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && Same(named, held))
        ::unlinkat(folder, name, 0);
}

// Removes temporaries that killed replacements of the target left in its folder. Reading the names costs
// little; of those spelt like the target's temporaries, a few chosen at random are examined further, so
// that a stale temporary hidden among planted names still goes in time.
void RemoveStaleTemporaries(int folder, const std::string& leaf, const std::string& prefix)
{
    AFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listing ? ::fdopendir(listing.Get()) : nullptr;
    if (!dir)
        return;
    listing.Release();
    const std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, ::closedir);
    std::vector<std::string> chosen;
    chosen.reserve(kExaminedPerCleanUp);
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        random = static_cast<std::uint64_t>(::getpid());
    std::size_t seen = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !IsTemporaryName(entry->d_name, prefix))
            continue;
        // Each name seen so far stays chosen with the same chance.
        if (++seen <= kExaminedPerCleanUp) {
            chosen.emplace_back(entry->d_name);
            continue;
        }
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        if (const std::size_t slot = random % seen; slot < kExaminedPerCleanUp)
            chosen[slot] = entry->d_name;
    }
    for (const std::string& name : chosen)
        RemoveIfStale(folder, name.c_str(), leaf);
}

// The extended attribute `name` of the file at path (through /proc: a held O_PATH descriptor reads none
// itself). False with errno; ENOMEM when the value's memory cannot be had.
bool ReadAttribute(const char* path, const char* name, std::vector<char>& value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path, name, nullptr, 0);
        if (size < 0)
            return false;
        try {
            value.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return false;
        }
        const ssize_t n = ::getxattr(path, name, value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) // else it grew meanwhile
            return false;
    }
    return false;
}

// Gives the file fd the extended attributes of the file at path, but for the access lists and the mark of
// a temporary. Those it cannot read or set are passed over, as a copy does.
void CopyAttributes(const char* path, int fd)
{
    std::vector<char> names, value;
    const ssize_t size = ::listxattr(path, nullptr, 0);
    if (size <= 0)
        return;
    try {
        names.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return;
    }
    const ssize_t n = ::listxattr(path, names.data(), names.size());
    for (std::size_t at = 0; n > 0 && at < static_cast<std::size_t>(n);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        if (std::strcmp(name, kMark) == 0 || std::strcmp(name, kAccessList) == 0 || std::strcmp(name, kDefaultList) == 0)
            continue;
        if (ReadAttribute(path, name, value))
            ::fsetxattr(fd, name, value.data(), value.size(), 0);
    }
}

} // namespace

int OpenFollowingLinks(const std::string& path, int flags)
{
    APlace place;
    if (!Locate(path, place))
        return -1;
    if (!place.file) {
        errno = ENOENT;
        return -1;
    }
    // The very file found, opened again; without /proc, by its name, and only if that is still the file.
    int fd = ::open(AFdPath(place.file.Get()).text, flags | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    AFd named(::openat(place.folder.Get(), place.leaf.c_str(), flags | O_CLOEXEC | O_NOFOLLOW));
    struct stat found, opened;
    if (!named || ::fstat(place.file.Get(), &found) != 0 || ::fstat(named.Get(), &opened) != 0)
        return -1;
    if (!Same(found, opened)) {
        errno = ENOENT;
        return -1;
    }
    return named.Release();
}

void AFileReplacement::UseUnnamedTemporaries(bool use)
{
    unnamedTemporaries = use;
}

void AFileReplacement::UseExchanges(bool use)
{
    exchanges = use;
}

void AFileReplacement::RunAtEachStep(void (*hook)(AStep))
{
    stepHook = hook;
}

void AFileReplacement::RunAtEachExaminedName(void (*hook)())
{
    examinedHook = hook;
}

void AFileReplacement::FailAccessListsWith(int error)
{
    accessListFault = error;
}

AFileReplacement::~AFileReplacement()
{
    Discard();
}

void AFileReplacement::Discard()
{
    const int saved = errno;
    // The name goes while the temporary is still held, and only if it still names the temporary: once
    // closed, the name may be another's.
    struct stat named, own;
    if (!temp_.empty() && fd_ && ::fstatat(folder_.Get(), temp_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(fd_.Get(), &own) == 0 && Same(named, own))
        ::unlinkat(folder_.Get(), temp_.c_str(), 0);
    temp_.clear();
    fd_.Reset();
    errno = saved;
}

void AFileReplacement::Forget()
{
    Discard();
    folder_.Reset();
    old_.Reset();
    leaf_.clear();
    hasOld_ = followed_ = false;
    refusal_ = ARefusal::none;
}

bool AFileReplacement::Find(const std::string& path)
{
    Forget();
    APlace place;
    if (!Locate(path, place)) {
        if (place.refused)
            refusal_ = ARefusal::foreignLink;
        return false;
    }
    if (place.file && ::fstat(place.file.Get(), &oldStat_) != 0)
        return false;
    if (place.file && !S_ISREG(oldStat_.st_mode)) {
        refusal_ = ARefusal::notAFile;
        errno = S_ISDIR(oldStat_.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    folder_ = std::move(place.folder);
    leaf_ = std::move(place.leaf);
    old_ = std::move(place.file);
    hasOld_ = static_cast<bool>(old_);
    followed_ = place.followed;
    return true;
}

bool AFileReplacement::Begin(mode_t newMode)
{
    Discard();
    if (!folder_) {
        errno = EBADF;
        return false;
    }
    newMode_ = newMode & ~Umask() & 07777;
    prefix_ = TemporaryPrefix(leaf_);
    RemoveStaleTemporaries(folder_.Get(), leaf_, prefix_);
    if (unnamedTemporaries) {
        fd_.Reset(::openat(folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd_) {
            Mark(fd_.Get(), leaf_);
            if (!HoldOwn(fd_.Get())) {
                Discard();
                return false;
            }
        }
    }
    if (!fd_) {
        // No unnamed files here: a named one, made with a name nobody else has, and marked before it is
        // held. One that another clean-up took between its making and its hold is given up for a new name.
        const int folder = folder_.Get();
        const bool made = WithTemporaryName(prefix_, [&](const std::string& name) {
            AFd fd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!fd)
                return false;
            Mark(fd.Get(), leaf_);
            struct stat st, named;
            if (!HoldOwn(fd.Get()) || ::fstat(fd.Get(), &st) != 0 || st.st_nlink == 0) {
                // A clean-up that held it before it was marked keeps it: the name made here goes.
                if (::fstat(fd.Get(), &st) == 0 && st.st_nlink != 0 &&
                    ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && Same(named, st))
                    ::unlinkat(folder, name.c_str(), 0);
                errno = EEXIST; // try another name
                return false;
            }
            fd_ = std::move(fd);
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
    if (!fd_) {
        errno = EBADF;
        return false;
    }
    auto* p = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd_.Get(), p, count);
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

// Gives an unnamed temporary a name in the folder.
bool AFileReplacement::NameTemporary()
{
    if (!temp_.empty())
        return true;
    const int fd = fd_.Get(), folder = folder_.Get();
    return WithTemporaryName(prefix_, [&](const std::string& name) {
        if (!LinkUnnamed(fd, folder, name))
            return false;
        temp_ = name;
        return true;
    });
}

// The new file, in the replaced file's place, takes what that file had: the mark of a temporary goes first
// (a read-only mode would keep it), then its owner and group where the process may give them (else the
// group alone, if it may), its extended attributes, its mode (the set-id bits only with the owner and group
// both kept) and its access list. False when the access list cannot be given, which must not be lost: it
// may shut someone out whom the mode lets in.
bool AFileReplacement::TakeOver()
{
    const int fd = fd_.Get();
    const AFdPath old(old_.Get());
    ::fremovexattr(fd, kMark);
    struct stat now;
    bool idsKept = ::fstat(fd, &now) == 0;
    if (idsKept && (now.st_uid != oldStat_.st_uid || now.st_gid != oldStat_.st_gid) &&
        ::fchown(fd, oldStat_.st_uid, oldStat_.st_gid) != 0) {
        idsKept = false;
        (void)::fchown(fd, static_cast<uid_t>(-1), oldStat_.st_gid);
    }
    CopyAttributes(old.text, fd);
    struct stat current;
    const mode_t mode = (::stat(old.text, &current) == 0 ? current.st_mode : oldStat_.st_mode) & 07777;
    ::fchmod(fd, idsKept ? mode : mode & ~mode_t(S_ISUID | S_ISGID));
    std::vector<char> list;
    if (!ReadAttribute(old.text, kAccessList, list)) {
        if (errno != ENODATA && errno != ENOTSUP) {
            refusal_ = ARefusal::accessList;
            return false;
        }
        // None: none inherited from the folder either.
        if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) {
            refusal_ = ARefusal::accessList;
            return false;
        }
        return true;
    }
    if (accessListFault != 0 || ::fsetxattr(fd, kAccessList, list.data(), list.size(), 0) != 0) {
        if (accessListFault != 0)
            errno = accessListFault;
        refusal_ = ARefusal::accessList;
        return false;
    }
    return true;
}

// A new file, or one whose predecessor is not the file found: this user's, with the mode the umask leaves.
bool AFileReplacement::ReplaceAsNew()
{
    const int fd = fd_.Get(), folder = folder_.Get();
    bool named = false;
    if (temp_.empty()) {
        // A new target takes the unnamed file's link at once; one made meanwhile is replaced by a rename
        // straight after the temporary is named.
        named = LinkUnnamed(fd, folder, leaf_);
        if (!named && errno != EEXIST)
            return false;
    }
    if (!named) {
        if (!NameTemporary())
            return false;
        if (!hasOld_) // else named and told already
            Step(AStep::Named);
        if (::renameat(folder, temp_.c_str(), folder, leaf_.c_str()) != 0)
            return false;
        temp_.clear(); // the name is the target's now
    }
    ::fremovexattr(fd, kMark);
    ::fchmod(fd, newMode_);
    return true;
}

// Replaces the file found, proving by an exchanging rename that it is the one displaced. `displaced`
// false (and true returned) when it is no longer at the name: the new file is then to be made as new.
bool AFileReplacement::ReplaceHeld(bool& displaced)
{
    displaced = false;
    const int folder = folder_.Get();
    if (!NameTemporary())
        return false;
    Step(AStep::Named);
    if (exchanges) {
        if (::renameat2(folder, temp_.c_str(), folder, leaf_.c_str(), RENAME_EXCHANGE) == 0) {
            struct stat out;
            if (::fstatat(folder, temp_.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 && Same(out, oldStat_)) {
                // The file found is out, under the temporary's name, until the new one has taken over
                // from it; else it goes back.
                if (!TakeOver()) {
                    const int error = errno;
                    if (::renameat2(folder, temp_.c_str(), folder, leaf_.c_str(), RENAME_EXCHANGE) != 0) {
                        // The new file keeps the name: it is shut to all but its owner rather than opened to
                        // those the list shut out, and the old file stays under the temporary's name.
                        ::fchmod(fd_.Get(), S_IRUSR | S_IWUSR);
                        temp_.clear();
                    }
                    errno = error;
                    return false;
                }
                ::unlinkat(folder, temp_.c_str(), 0);
                temp_.clear();
                displaced = true;
                return true;
            }
            // Another file stood there: it goes back to its name.
            if (::renameat2(folder, temp_.c_str(), folder, leaf_.c_str(), RENAME_EXCHANGE) != 0) {
                // It cannot: the new file keeps the name as a new one, and the other stays where it is.
                temp_.clear();
                ::fremovexattr(fd_.Get(), kMark);
                ::fchmod(fd_.Get(), newMode_);
                displaced = true;
            }
            return true;
        }
        if (errno == ENOENT) // nothing at the name any more
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
    }
    // Without the exchanging rename, the file at the name is judged just before a plain rename. What
    // stands there then may go before the rename, and another take its place: the found file's owner and
    // mode are taken only where they are this user's own, which nobody else could have put there.
    struct stat now;
    if (::fstatat(folder, leaf_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !Same(now, oldStat_) ||
        oldStat_.st_uid != ::geteuid())
        return true;
    if (!TakeOver())
        return false;
    if (::renameat(folder, temp_.c_str(), folder, leaf_.c_str()) != 0)
        return false;
    temp_.clear();
    displaced = true;
    return true;
}

bool AFileReplacement::Commit(bool sync)
{
    refusal_ = ARefusal::none;
    if (!fd_) {
        errno = EBADF;
        return false;
    }
    // The data is on disk before the file has the target's name.
    bool ok = !sync || ::fdatasync(fd_.Get()) == 0;
    if (ok)
        Step(AStep::Synced);
    bool replaced = false;
    if (ok && hasOld_)
        ok = ReplaceHeld(replaced);
    if (ok && !replaced)
        ok = ReplaceAsNew();
    if (!ok) {
        Discard();
        return false;
    }
    // Closed only now, the temporary is held until it is the target, so that no clean-up takes it for a
    // killed replacement's.
    Step(AStep::Replaced);
    temp_.clear();
    return fd_.Reset();
}

} // namespace w32
