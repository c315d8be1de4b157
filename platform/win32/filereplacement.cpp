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

// What marks a replacement's own folder beside its target: its name, the target's name cut to leave room
// within NAME_MAX (at the start of a character), this marker and random letters; and an extended attribute
// that holds the target's name, set while the replacement holds the folder. Earlier versions made their
// temporary files under such names, with the same mark.
constexpr char kMarker[] = ".~glimmerpress-";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 12;
constexpr char kMark[] = "user.glimmerpress.temporary";
// The one name in a replacement's folder: the temporary, and once the exchange is made, the file replaced.
constexpr char kInside[] = "file";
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

// Marks fd as a replacement's of the target named leaf. A file system that keeps no marks leaves the name
// to tell it; a mark that cannot be set only keeps a clean-up from ever taking what it marks.
void Mark(int fd, const std::string& leaf)
{
    ::fsetxattr(fd, kMark, leaf.data(), leaf.size(), 0);
}

// Whether fd carries the mark of a replacement of the target named leaf; on a file system that keeps no
// marks, the name and the other checks decide alone.
bool Marked(int fd, const std::string& leaf)
{
    std::string value(leaf.size() + 1, '\0');
    const ssize_t n = ::fgetxattr(fd, kMark, value.data(), value.size());
    if (n < 0)
        return errno == ENOTSUP;
    return static_cast<std::size_t>(n) == leaf.size() && value.compare(0, leaf.size(), leaf) == 0;
}

// What only a replacement of this user can have left: its folder, or (of an earlier version) a regular file
// without a second name (a hard link made to another of the user's files keeps both).
bool MayBeStale(const struct stat& st)
{
    return st.st_uid == ::geteuid() && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 1));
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
bool LinkUnnamed(int fd, int folder, const char* name)
{
    if (::linkat(AT_FDCWD, AFdPath(fd).text, folder, name, AT_SYMLINK_FOLLOW) == 0)
        return true;
    return errno == ENOENT && ::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0;
}

// Every replacement holds an exclusive flock on its folder from its making to its removal, so that a
// folder nobody holds is one that a killed replacement left behind. The file it writes takes no lock:
// it becomes the picture, which any reader may lock.
bool Hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// A replacement's hold on its own folder. Where the file system has no locks the folder goes unheld: no
// clean-up there can hold, and so remove, anything.
bool HoldOwn(int fd)
{
    return Hold(fd) || errno != EWOULDBLOCK;
}

// Whether `name` in folder still stands for the file held as fd.
bool StillNamed(int folder, const char* name, int fd)
{
    struct stat named, held;
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 && Same(named, held);
}

// Removes what a killed replacement of the target named leaf left under `name`, if it left it: its folder
// with the one file in it (its temporary, or the file its exchange displaced), or an earlier version's
// temporary file. Only this user can make anything in such a folder, which is this user's and not open to
// others, so what is in it is what the replacement put there.
void RemoveIfStale(int folder, const char* name, const std::string& leaf)
{
    if (examinedHook)
        examinedHook();
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !MayBeStale(named))
        return;
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    AFd fd(::openat(folder, name, O_RDONLY | flags));
    if (!fd && errno == EACCES && S_ISREG(named.st_mode)) // a temporary file took the target's permissions
        fd.Reset(::openat(folder, name, O_WRONLY | flags));
    // Judged and removed only while held, and only if the name still stands for what is held.
    struct stat held;
    if (!fd || !Hold(fd.Get()) || ::fstat(fd.Get(), &held) != 0 || !MayBeStale(held) ||
        (held.st_mode & S_IFMT) != (named.st_mode & S_IFMT) || !Marked(fd.Get(), leaf))
        return;
    if (S_ISDIR(held.st_mode)) {
        struct stat inside;
        if (::fstatat(fd.Get(), kInside, &inside, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(inside.st_mode))
            ::unlinkat(fd.Get(), kInside, 0);
    }
    if (StillNamed(folder, name, fd.Get()))
        ::unlinkat(folder, name, S_ISDIR(held.st_mode) ? AT_REMOVEDIR : 0); // a folder only when empty
}

// Removes what killed replacements of the target left in its folder. Reading the names costs little; of
// those spelt like the target's temporaries, a few chosen at random are examined further, so that a stale
// one hidden among planted names still goes in time.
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
        if ((entry->d_type != DT_DIR && entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) ||
            !IsTemporaryName(entry->d_name, prefix))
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

// The replacement's folder goes with what is in it: the temporary, or the file an exchange displaced.
void AFileReplacement::Discard()
{
    const int saved = errno;
    fd_.Reset();
    named_ = false;
    if (aside_) {
        ::unlinkat(aside_.Get(), kInside, 0);
        // The name goes only if it still names the folder held: once let go, the name may be another's.
        if (StillNamed(folder_.Get(), asideName_.c_str(), aside_.Get()))
            ::unlinkat(folder_.Get(), asideName_.c_str(), AT_REMOVEDIR);
    }
    aside_.Reset();
    asideName_.clear();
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

// Makes the replacement's own folder beside the target, this user's alone, held and then marked: a
// clean-up that held it first finds no mark and leaves it, and one made here that cannot be held is
// given up for another name.
bool AFileReplacement::MakeAside()
{
    const int folder = folder_.Get();
    return WithTemporaryName(prefix_, [&](const std::string& name) {
        if (::mkdirat(folder, name.c_str(), 0700) != 0)
            return false;
        AFd fd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            const int error = errno;
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR); // only ever an empty folder
            errno = error == EEXIST ? EIO : error;
            return false;
        }
        struct stat st;
        const bool own = ::fstat(fd.Get(), &st) == 0 && st.st_uid == ::geteuid();
        if (!own || !HoldOwn(fd.Get())) {
            if (own && StillNamed(folder, name.c_str(), fd.Get()))
                ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            errno = EEXIST; // try another name
            return false;
        }
        Mark(fd.Get(), leaf_);
        // Named before it is held here: should that throw, the folder is let go, for a later clean-up.
        asideName_ = name;
        aside_ = std::move(fd);
        return true;
    });
}

bool AFileReplacement::Begin(mode_t newMode)
{
    Discard();
    if (!folder_) {
        errno = EBADF;
        return false;
    }
    prefix_ = TemporaryPrefix(leaf_);
    RemoveStaleTemporaries(folder_.Get(), leaf_, prefix_);
    // Made as a new file in the target's folder is made, so that a new target has the permissions the
    // system gives new files there: the umask, or the folder's default list (which the replacement's
    // folder inherits). Nobody else can reach it while it has no name, nor in the replacement's folder,
    // which an unnamed temporary needs only once it is to be named.
    const mode_t mode = newMode & 07777;
    if (unnamedTemporaries)
        fd_.Reset(::openat(folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!fd_) {
        if (!MakeAside()) {
            Discard();
            return false;
        }
        fd_.Reset(::openat(aside_.Get(), kInside, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        named_ = static_cast<bool>(fd_);
    }
    if (!fd_) {
        Discard();
        return false;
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

// Gives the temporary the attributes of the file `from` (held), the access list included or refused.
bool AFileReplacement::TakeOver(int from)
{
    AFileAttributes attributes;
    if (!ReadFileAttributes(from, attributes, kMark) || !GiveFileAttributes(attributes, fd_.Get(), accessListFault)) {
        refusal_ = ARefusal::accessList;
        return false;
    }
    return true;
}

// Puts the temporary where nothing stands at the target's name: it is a new file, with the permissions it
// was made with. EEXIST when something came there meanwhile.
bool AFileReplacement::PlaceNew()
{
    if (!named_)
        return LinkUnnamed(fd_.Get(), folder_.Get(), leaf_.c_str());
    if (::renameat2(aside_.Get(), kInside, folder_.Get(), leaf_.c_str(), RENAME_NOREPLACE) == 0 ||
        (errno == EINVAL && ::renameat(aside_.Get(), kInside, folder_.Get(), leaf_.c_str()) == 0)) {
        named_ = false;
        return true;
    }
    return false;
}

// Whether the file that the exchange brought out of the target's name may stay replaced: the file found
// at the start, or a regular file with the very owner, mode, list and attributes the new one has (another
// save of the same file made it so). Anything else goes back, and the replacement is refused: a file the
// new one would be wider open than, or one planted meanwhile, whose owner and mode the new file must not
// take.
bool AFileReplacement::MayStayDisplaced()
{
    AFd out(::openat(aside_.Get(), kInside, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!out || ::fstat(out.Get(), &st) != 0)
        return false;
    if (hasOld_ && Same(st, oldStat_))
        return true;
    AFileAttributes theirs, ours;
    return S_ISREG(st.st_mode) && ReadFileAttributes(out.Get(), theirs, kMark) &&
           ReadFileAttributes(fd_.Get(), ours, kMark) && theirs == ours;
}

// Puts the temporary in the target's place by an exchanging rename, which proves what it displaced.
bool AFileReplacement::Exchange()
{
    const int folder = folder_.Get(), aside = aside_.Get();
    if (MayStayDisplaced())
        return true;
    // The displaced file goes back to its name, and the new file with this replacement's folder. Should
    // the name be gone meanwhile, the displaced file takes it again; should the exchange back fail, the new
    // file keeps the name shut to all but its owner.
    if (::renameat2(aside, kInside, folder, leaf_.c_str(), RENAME_EXCHANGE) != 0 &&
        (errno != ENOENT || ::renameat2(aside, kInside, folder, leaf_.c_str(), RENAME_NOREPLACE) != 0))
        ::fchmod(fd_.Get(), S_IRUSR | S_IWUSR);
    refusal_ = ARefusal::changed;
    errno = EBUSY;
    return false;
}

// Without the exchanging rename nothing proves which file a rename displaces: what stands at the name is
// judged just before a plain rename over it. Only the saver's own regular file is replaced, giving its
// attributes (nobody else could make a file of the saver's); another user's file would become the saver's
// or could not be told from one planted meanwhile, and the replacement is refused.
bool AFileReplacement::ReplacePlainly(bool prepared)
{
    const int folder = folder_.Get();
    AFd at(::openat(folder, leaf_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!at) {
        if (errno != ENOENT)
            return false;
        if (prepared) { // it has a gone file's attributes
            refusal_ = ARefusal::changed;
            errno = EBUSY;
            return false;
        }
        return PlaceNew();
    }
    if (::fstat(at.Get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        refusal_ = S_ISREG(st.st_mode) ? ARefusal::othersFile : ARefusal::changed;
        errno = EPERM;
        return false;
    }
    if (!(prepared && Same(st, oldStat_)) && !TakeOver(at.Get()))
        return false;
    if (::renameat(aside_.Get(), kInside, folder, leaf_.c_str()) != 0)
        return false;
    named_ = false;
    return true;
}

// The new file takes everything of the file it replaces before it takes the name, so that the name holds
// the old file or the new one as the old one was at every instant. Nothing at the name: a new file.
bool AFileReplacement::Replace()
{
    const int folder = folder_.Get();
    struct stat st;
    if (::fstatat(folder, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return false;
        if (PlaceNew())
            return true;
        if (errno != EEXIST) // else something came meanwhile, replaced as anything else would be
            return false;
    }
    // Only the file found gives the new file anything; what stands there now is judged by the exchange.
    const bool prepared = hasOld_;
    if (prepared && !TakeOver(old_.Get()))
        return false;
    Step(AStep::Prepared);
    if (!named_) {
        if ((!aside_ && !MakeAside()) || !LinkUnnamed(fd_.Get(), aside_.Get(), kInside))
            return false;
        named_ = true;
    }
    Step(AStep::Named);
    if (exchanges) {
        if (::renameat2(aside_.Get(), kInside, folder, leaf_.c_str(), RENAME_EXCHANGE) == 0)
            return Exchange();
        if (errno == ENOENT) {
            // The name went meanwhile: a new file takes it, but not one with a gone file's attributes.
            if (!prepared)
                return PlaceNew();
            refusal_ = ARefusal::changed;
            errno = EBUSY;
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS)
            return false;
    }
    return ReplacePlainly(prepared);
}

bool AFileReplacement::Commit(bool sync)
{
    refusal_ = ARefusal::none;
    if (!fd_) {
        errno = EBADF;
        return false;
    }
    // The data is on disk before the file has the target's name.
    if (sync) {
        if (::fdatasync(fd_.Get()) != 0) {
            Discard();
            return false;
        }
        Step(AStep::Synced);
    }
    if (!Replace()) {
        Discard();
        return false;
    }
    Step(AStep::Replaced);
    // What the exchange displaced goes with the replacement's folder.
    const bool closed = fd_.Reset();
    Discard();
    return closed;
}

} // namespace w32
