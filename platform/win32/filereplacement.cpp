#include "platform/win32/filereplacement.h"
#include "platform/win32/savemark.h"
#include "platform/win32/saverecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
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
int (*callHook)(AFileReplacement::ACall) = nullptr;

void Step(AFileReplacement::AStep step)
{
    if (stepHook)
        stepHook(step);
}

// Whether a test lets the call go on: false with errno when it makes it fail.
bool Proceed(AFileReplacement::ACall call)
{
    const int error = callHook ? callHook(call) : 0;
    errno = error;
    return error == 0;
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

// The folder of `path` as the path names it, where it names it plainly: from the root, through no link
// (`linked`), "." or ".."; else empty.
std::string PlainFolder(const std::string& path, bool linked)
{
    const std::size_t leaf = path.rfind('/');
    if (linked || path.empty() || path[0] != '/' || leaf == 0 || leaf + 1 == path.size())
        return {};
    for (std::size_t at = 0; at < leaf;) {
        const std::size_t end = path.find('/', at + 1);
        const std::string_view part = std::string_view(path).substr(at + 1, end - at - 1);
        if (part == "." || part == "..")
            return {};
        at = end;
    }
    return path.substr(0, leaf);
}

// Where a path leads when links are followed by that rule in every part of it: its folder (held), the
// name in it and what stands there (held with O_PATH; none when nothing does).
struct APlace {
    AFd folder;
    std::string leaf;
    AFd file;
    struct stat status {}; // the file's, as found
    bool followed = false; // the path's last part was a link
    bool linked = false;   // a link was followed in some part of it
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
        // A file system that finds a file by its name may lose one opened just as another save replaces
        // it: the name is looked up again.
        AFd at;
        struct stat st;
        bool found = false;
        for (int attempt = 0; attempt < 4 && !found; ++attempt) {
            at.Reset(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!at)
                break;
            found = Proceed(AFileReplacement::ACall::lookUp) && ::fstat(at.Get(), &st) == 0;
            if (!found && errno != ENOENT)
                return false;
        }
        if (!at) {
            if (!last || errno != ENOENT)
                return false;
            place.folder = std::move(folder);
            place.leaf = std::move(name);
            return true;
        }
        if (!found)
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
            place.linked = true;
            PushParts(pending, text);
            continue;
        }
        if (last) {
            place.folder = std::move(folder);
            place.leaf = std::move(name);
            place.file = std::move(at);
            place.status = st;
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
// that holds the target's name and what the replacement may drop from the folder, set while the
// replacement holds it. Earlier versions made their temporary files under such names, with the target's
// name alone as their mark.
constexpr char kMarker[] = ".~glimmerpress-";
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 12;
constexpr char kMark[] = "user.glimmerpress.temporary";
// The one name in a replacement's folder: the temporary, and once the exchange is made, the file replaced.
constexpr char kInside[] = "file";
// What a file another program put at the target's name is kept under beside it, when it cannot go back:
// as long as a temporary's name, but never spelt like one.
constexpr char kKept[] = "kept-";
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

AMark ReadMark(int fd, const std::string& leaf)
{
    char buffer[1024];
    const ssize_t n = ::fgetxattr(fd, kMark, buffer, sizeof buffer);
    if (n < 0)
        return AMark(); // none, or no marks on this file system
    return ParseMark(std::string_view(buffer, static_cast<std::size_t>(n)), leaf);
}

// The kinds of file system (as statfs reports them) that may give a file a new number once nobody has it
// open: FUSE ones may number a file anew at each look-up (exfat's does); the kernel's FAT-like and NTFS
// drivers number a file by where its entry lies, anew after a remount or once it left the cache; network
// ones by what the server says, which may change with the server or the share.
constexpr std::uint32_t kNtfs3Magic = 0x7366746e; // the kernel's newer NTFS driver
constexpr std::uint32_t kNtfsMagic = 0x5346544e;  // its older one
constexpr std::uint32_t kRenumbering[] = {
    FUSE_SUPER_MAGIC, MSDOS_SUPER_MAGIC, EXFAT_SUPER_MAGIC, kNtfs3Magic, kNtfsMagic, // local
    NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC, V9FS_MAGIC, // network
    AFS_SUPER_MAGIC, AFS_FS_MAGIC, CEPH_SUPER_MAGIC, CODA_SUPER_MAGIC,
};
std::uint32_t reportedKind = 0;

// Whether the file system of fd keeps a file's number while nobody has it open. An overlay keeps a lower
// layer's number for the file a rename copies up.
bool KeepsNumbers(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return true;
    const std::uint32_t kind = reportedKind ? reportedKind : static_cast<std::uint32_t>(fs.f_type);
    return std::find(std::begin(kRenumbering), std::end(kRenumbering), kind) == std::end(kRenumbering);
}

// The listed file that `inside`, in a replacement's folder (held as `aside`), is; null when none. A file
// is known by its number, size and modification time as listed, which a file that is given a number freed
// meanwhile does not share (exchanges and attributes change a file's change time, not these); not by its
// device, which on an overlay is its layer's and not its folder's. An earlier version's number alone is
// taken on the folder's device.
const AOwnFile* Listed(const struct stat& inside, int aside, const std::vector<AOwnFile>& mayGo)
{
    if (!S_ISREG(inside.st_mode))
        return nullptr;
    struct stat held {};
    bool numbers = true, numbersKnown = false;
    for (const AOwnFile& own : mayGo) {
        if (own.numberOnly) {
            if (::fstat(aside, &held) == 0 && held.st_dev == inside.st_dev && own.ino == inside.st_ino)
                return &own;
            continue;
        }
        if (own.size != inside.st_size || own.modified.tv_sec != inside.st_mtim.tv_sec ||
            own.modified.tv_nsec != inside.st_mtim.tv_nsec)
            continue;
        if (own.ino == inside.st_ino)
            return &own;
        if (!numbersKnown) {
            numbers = KeepsNumbers(aside);
            numbersKnown = true;
        }
        if (!numbers)
            return &own;
    }
    return nullptr;
}

// What only a replacement can have left: its folder, or (of an earlier version) a regular file without a
// second name (a hard link made to another of the user's files keeps both), of the owner its files get.
bool MayBeStale(const struct stat& st, uid_t owner)
{
    return st.st_uid == owner && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 1));
}

// Calls make with fresh names (prefix and `letters` random letters) until one is made; false when make
// fails for another reason than a name already taken, or a hundred names were taken.
bool WithTemporaryName(const std::string& prefix, std::size_t letters,
                       const std::function<bool(const std::string&)>& make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::getrandom(random, letters, 0) != static_cast<ssize_t>(letters))
            return false;
        std::string name = prefix;
        for (std::size_t i = 0; i < letters; ++i)
            name += kLetters[random[i] % (sizeof kLetters - 1)];
        if (make(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Whether the unnamed file fd can be given a name later: through its path under /proc, or by a process
// allowed to name a descriptor itself.
bool Nameable(int fd)
{
    struct stat byPath, held;
    return (::stat(AFdPath(fd).text, &byPath) == 0 && ::fstat(fd, &held) == 0 && Same(byPath, held)) ||
           ::geteuid() == 0;
}

// A file of the replacement's own, of `kind`, as it stands.
AOwnFile Own(char kind, const struct stat& st)
{
    AOwnFile own;
    own.kind = kind;
    own.ino = st.st_ino;
    own.size = st.st_size;
    own.modified = st.st_mtim;
    return own;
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

// Moves the file named kInside in a replacement's folder beside the target, under a name of its own spelt
// from `prefix`, which `kept` gets. False when it cannot.
bool MoveBeside(int aside, int folder, const std::string& prefix, std::string& kept)
{
    return WithTemporaryName(prefix + kKept, kRandomLetters - (sizeof kKept - 1), [&](const std::string& name) {
        if (::renameat2(aside, kInside, folder, name.c_str(), RENAME_NOREPLACE) != 0)
            return false;
        kept = name;
        return true;
    });
}

// Removes what a killed replacement of the target named leaf left under `name`, if it left it: its folder
// with what its mark, or its record where the file system keeps no marks, lets go (its temporary, or the
// file it replaced while the target's name holds a file), or an earlier version's temporary file. A file in
// its folder that it did not write (another program's, put at the name during the replacement and brought
// out by the exchange) is moved beside the target, as the replacement would have moved it. An empty folder
// of the owner goes unmarked too: a replacement killed before it marked its folder leaves one, and nothing
// is lost with it. Nothing else that is in a folder goes.
void RemoveIfStale(int folder, const char* name, const std::string& prefix, const std::string& leaf, uid_t owner)
{
    if (examinedHook)
        examinedHook();
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !MayBeStale(named, owner))
        return;
    const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    AFd fd(::openat(folder, name, O_RDONLY | flags));
    if (!fd && errno == EACCES && S_ISREG(named.st_mode)) // a temporary file took the target's permissions
        fd.Reset(::openat(folder, name, O_WRONLY | flags));
    // Judged and removed only while held, and only if the name still stands for what is held.
    struct stat held;
    if (!fd || !Hold(fd.Get()) || ::fstat(fd.Get(), &held) != 0 || !MayBeStale(held, owner) ||
        (held.st_mode & S_IFMT) != (named.st_mode & S_IFMT))
        return;
    AMark mark = ReadMark(fd.Get(), leaf);
    AFd record;
    const std::string letters = std::string(name).substr(prefix.size());
    std::string text;
    if (S_ISDIR(held.st_mode) && !mark.ours && !mark.other && ASaveRecord::ReadStale(letters, text, record))
        mark = ParseMark(text, leaf);
    // A record without text leaves its folder unmarked: only an empty folder goes, and the record with it.
    if (mark.other || (S_ISREG(held.st_mode) && !(mark.ours && mark.earlier)))
        return;
    struct stat inside, target;
    if (S_ISDIR(held.st_mode) && mark.ours && ::fstatat(fd.Get(), kInside, &inside, AT_SYMLINK_NOFOLLOW) == 0) {
        const AOwnFile* own = mark.anything ? nullptr : Listed(inside, fd.Get(), mark.mayGo);
        std::string kept;
        if (mark.anything ? !S_ISDIR(inside.st_mode)
                          : own && (own->kind == kTemporary ||
                                    (::fstatat(folder, leaf.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
                                     S_ISREG(target.st_mode))))
            ::unlinkat(fd.Get(), kInside, 0);
        else if (!mark.anything && !own)
            MoveBeside(fd.Get(), folder, prefix, kept);
    }
    // The record goes before its folder, once the folder is empty: a kill between leaves an empty folder,
    // which goes unrecorded.
    if (record && ::fstatat(fd.Get(), kInside, &inside, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        ASaveRecord::RemoveStale(letters, record);
    if (StillNamed(folder, name, fd.Get()))
        ::unlinkat(folder, name, S_ISDIR(held.st_mode) ? AT_REMOVEDIR : 0); // a folder only when empty
}

// Removes what killed replacements of the target left in its folder. Reading the names costs little; of
// those spelt like the target's temporaries, a few chosen at random are examined further, so that a stale
// one hidden among planted names still goes in time.
void RemoveStaleTemporaries(int folder, const std::string& leaf, const std::string& prefix, uid_t owner)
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
        RemoveIfStale(folder, name.c_str(), prefix, leaf, owner);
}

// Opens the regular file `name` in folder to read its attributes: for reading where the process may (its
// own descriptor then serves them, on any file system), else with O_PATH. `st` is its status; an invalid
// descriptor with errno when nothing is there.
AFd OpenToRead(int folder, const char* name, struct stat& st)
{
    AFd at(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!at || ::fstat(at.Get(), &st) != 0)
        return AFd();
    if (!S_ISREG(st.st_mode))
        return at;
    AFd readable(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    if (readable && ::fstat(readable.Get(), &opened) == 0 && Same(opened, st))
        return readable;
    return at;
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
    struct stat opened;
    if (!named || ::fstat(named.Get(), &opened) != 0)
        return -1;
    if (!Same(place.status, opened)) {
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

void AFileReplacement::ReportFileSystemKindAs(std::uint32_t kind)
{
    reportedKind = kind;
}

void AFileReplacement::FailAccessListsWith(int error)
{
    accessListFault = error;
}

void AFileReplacement::RunAtEachCall(int (*hook)(ACall))
{
    callHook = hook;
}

AFileReplacement::~AFileReplacement()
{
    Discard();
}

// The replacement's folder goes with what of it is its own: the temporary, or the file it replaced. A file
// that is not (another program's, which could not go back to its name) stays, and the folder with it.
void AFileReplacement::Discard()
{
    const int saved = errno;
    const bool temporaryInside = aside_ && fd_ && StillNamed(aside_.Get(), kInside, fd_.Get());
    fd_.Reset();
    named_ = false;
    if (aside_) {
        struct stat inside;
        if (temporaryInside || (::fstatat(aside_.Get(), kInside, &inside, AT_SYMLINK_NOFOLLOW) == 0 &&
                                Listed(inside, aside_.Get(), mayGo_)))
            ::unlinkat(aside_.Get(), kInside, 0);
        // The record goes once the folder is empty, before it (a kill between leaves an empty folder), or
        // stays with the folder for a later clean-up. The name goes only if it still names the folder held:
        // once let go, the name may be another's.
        if (record_.Held() && ::fstatat(aside_.Get(), kInside, &inside, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            record_.Remove();
        if (StillNamed(folder_.Get(), asideName_.c_str(), aside_.Get()))
            ::unlinkat(folder_.Get(), asideName_.c_str(), AT_REMOVEDIR);
    }
    record_.Keep();
    aside_.Reset();
    asideName_.clear();
    marked_ = listed_ = given_ = oldGone_ = false;
    mayGo_.clear();
    errno = saved;
}

void AFileReplacement::Forget()
{
    Discard();
    folder_.Reset();
    old_.Reset();
    leaf_.clear();
    kept_.clear();
    hasOld_ = followed_ = newAtName_ = false;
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
    oldStat_ = place.status;
    if (place.file && !S_ISREG(oldStat_.st_mode)) {
        refusal_ = ARefusal::notAFile;
        errno = S_ISDIR(oldStat_.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // The file found is held open for reading where it may be, so that its attributes are read from its
    // own descriptor: a file system may not serve them through /proc, least of all once the file has lost
    // its name to another save.
    if (place.file) {
        AFd readable(::openat(place.folder.Get(), place.leaf.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (readable && ::fstat(readable.Get(), &opened) == 0 && Same(opened, oldStat_))
            place.file = std::move(readable);
    }
    folder_ = std::move(place.folder);
    folderPath_ = PlainFolder(path, place.linked);
    leaf_ = std::move(place.leaf);
    old_ = std::move(place.file);
    hasOld_ = static_cast<bool>(old_);
    followed_ = place.followed;
    return true;
}

// Makes the replacement's own folder beside the target, held and then marked. A clean-up removes such a
// folder unmarked only while it holds it and finds it empty: one that went so before it was held here is
// given up for another name, as is one that someone else holds.
bool AFileReplacement::MakeAside()
{
    const int folder = folder_.Get();
    return WithTemporaryName(prefix_, kRandomLetters, [&](const std::string& name) {
        if (::mkdirat(folder, name.c_str(), 0700) != 0)
            return false;
        AFd fd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd || !HoldOwn(fd.Get()) || !StillNamed(folder, name.c_str(), fd.Get())) {
            if (!fd && errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
                return false;
            errno = EEXIST; // try another name
            return false;
        }
        // Named before it is held here: should that throw, the folder is let go, for a later clean-up.
        asideName_ = name;
        aside_ = std::move(fd);
        record_.Of(folder, folderPath_, name);
        return true;
    }) && MarkAside();
}

// Marks the replacement's folder with what it may drop: anything while only it puts files there, its
// temporary and the file found once an exchange may bring another file in. Where the file system keeps no
// marks, the user's record of the replacement says it instead; where no record can be kept either, or it
// cannot be written (a full home), the folder stays unmarked. A mark that fails otherwise fails the
// replacement, which a kill could otherwise leave there for good.
bool AFileReplacement::MarkAside()
{
    const std::string value = MarkValue(leaf_, mayGo_.empty() ? nullptr : &mayGo_);
    if (!Proceed(ACall::mark))
        return false;
    if (!record_.Held() && ::fsetxattr(aside_.Get(), kMark, value.data(), value.size(), 0) == 0) {
        marked_ = true;
        listed_ = !mayGo_.empty();
        return true;
    }
    if (record_.Held() || (errno == ENOTSUP && !marked_)) {
        if (record_.Write(asideName_.substr(prefix_.size()), value)) {
            marked_ = true;
            listed_ = !mayGo_.empty();
            return true;
        }
        if (record_.Held())
            return false;
        marked_ = listed_ = false; // a record that could not be written went with what it said
        return true;
    }
    return false;
}

// Lists the replacement's own files as they stand, for its mark: the temporary, whole, and the file found.
void AFileReplacement::ListOwn()
{
    struct stat st;
    mayGo_.clear();
    if (::fstat(fd_.Get(), &st) == 0)
        mayGo_.push_back(Own(kTemporary, st));
    if (hasOld_ && !oldGone_ && ::fstat(old_.Get(), &st) == 0)
        mayGo_.push_back(Own(kReplaced, st));
}

bool AFileReplacement::Begin(mode_t newMode)
{
    Discard();
    if (!folder_) {
        errno = EBADF;
        return false;
    }
    kept_.clear();
    newAtName_ = false;
    prefix_ = TemporaryPrefix(leaf_);
    // Made as a new file in the target's folder is made, so that a new target has the permissions the
    // system gives new files there: the umask, or the folder's default list (which the replacement's
    // folder inherits). Nobody else can reach it while it has no name, nor in the replacement's folder,
    // which an unnamed temporary needs only once it is to be named.
    const mode_t mode = newMode & 07777;
    if (unnamedTemporaries) {
        fd_.Reset(::openat(folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (fd_ && !Nameable(fd_.Get()))
            fd_.Reset();
    }
    if (!fd_) {
        if (!MakeAside()) {
            Discard();
            return false;
        }
        fd_.Reset(::openat(aside_.Get(), kInside, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        named_ = static_cast<bool>(fd_);
    }
    if (!fd_ || ::fstat(fd_.Get(), &new_) != 0 || !Proceed(ACall::freshAttributes) ||
        !ReadFileAttributes(fd_.Get(), fresh_, kMark)) {
        Discard();
        return false;
    }
    // What killed replacements left goes now, judged by the owner that this file system gives the saver's
    // new files (the saver, but on a file system that gives every file one owner, that owner).
    RemoveStaleTemporaries(folder_.Get(), leaf_, prefix_, new_.st_uid);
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
    given_ = true;
    if (!ReadFileAttributes(from, attributes, kMark) || !GiveFileAttributes(attributes, fd_.Get(), accessListFault)) {
        refusal_ = ARefusal::accessList;
        return false;
    }
    return true;
}

// Gives the temporary back the attributes the system gave it, for a name found empty: the file there is
// gone, and the new file must not keep what it had.
bool AFileReplacement::GiveFresh()
{
    if (!given_)
        return true;
    if (!GiveFileAttributes(fresh_, fd_.Get(), 0))
        return false;
    given_ = false;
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
    struct stat st;
    AFd out = OpenToRead(aside_.Get(), kInside, st);
    if (!out)
        return false;
    if (hasOld_ && Same(st, oldStat_))
        return true;
    AFileAttributes theirs, ours;
    if (!S_ISREG(st.st_mode) || !ReadFileAttributes(out.Get(), theirs, kMark) ||
        !ReadFileAttributes(fd_.Get(), ours, kMark) || theirs != ours)
        return false;
    // It goes with the folder; so it does should this replacement be killed now, where the mark holds.
    mayGo_.push_back(Own(kReplaced, st));
    if (marked_)
        MarkAside();
    return true;
}

// Puts the temporary in the target's place by an exchanging rename, which proves what it displaced.
bool AFileReplacement::Exchange()
{
    if (MayStayDisplaced())
        return true;
    PutBack();
    refusal_ = ARefusal::changed;
    errno = EBUSY;
    return false;
}

// The displaced file goes back to its name, by an exchange again: what that brings out is the new file,
// or a file that a third program put at the name meanwhile, which is kept as the displaced one would be.
// Should the name be empty, the displaced file takes it, unless it is filled again meanwhile.
void AFileReplacement::PutBack()
{
    const int folder = folder_.Get(), aside = aside_.Get();
    for (int attempt = 0; attempt < 3 && Proceed(ACall::putBack); ++attempt) {
        if (::renameat2(aside, kInside, folder, leaf_.c_str(), RENAME_EXCHANGE) == 0) {
            if (!StillNamed(aside, kInside, fd_.Get()))
                KeepAside();
            return;
        }
        if (errno != ENOENT)
            break;
        if (::renameat2(aside, kInside, folder, leaf_.c_str(), RENAME_NOREPLACE) == 0)
            return;
        if (errno != EEXIST)
            break;
    }
    KeepAside();
}

// A file in the replacement's folder that is not its own, which could not go back to the target's name,
// moves beside it under a name of its own; should that fail too, it stays in the folder, and the folder
// with it. The new file, should it hold the target's name, is shut to all but its owner: it has the
// attributes of a file that is no longer there.
void AFileReplacement::KeepAside()
{
    const int folder = folder_.Get();
    kept_.clear();
    if (!Proceed(ACall::keepAside) || !MoveBeside(aside_.Get(), folder, prefix_, kept_))
        kept_ = asideName_ + "/" + kInside;
    newAtName_ = StillNamed(folder, leaf_.c_str(), fd_.Get());
    if (newAtName_)
        ::fchmod(fd_.Get(), S_IRUSR | S_IWUSR);
}

// Without the exchanging rename nothing proves which file a rename displaces: what stands at the name is
// judged just before a plain rename over it. Only a file of the owner that the file system gives the
// saver's new files is replaced, giving its attributes (nobody else could make such a file, but where the
// file system gives every file one owner); another user's file would become the saver's or could not be
// told from one planted meanwhile, and the replacement is refused.
AFileReplacement::AOutcome AFileReplacement::ReplacePlainly()
{
    const int folder = folder_.Get();
    struct stat st;
    AFd at = OpenToRead(folder, leaf_.c_str(), st);
    if (!at)
        return errno == ENOENT ? AOutcome::gone : AOutcome::failed;
    if (!S_ISREG(st.st_mode) || st.st_uid != new_.st_uid) {
        refusal_ = S_ISREG(st.st_mode) ? ARefusal::othersFile : ARefusal::changed;
        errno = EPERM;
        return AOutcome::failed;
    }
    if (!(given_ && hasOld_ && Same(st, oldStat_)) && !TakeOver(at.Get())) {
        if (errno != ENOENT) // else the file went meanwhile, and the name is judged again
            return AOutcome::failed;
        refusal_ = ARefusal::none;
        return AOutcome::gone;
    }
    if (::renameat(aside_.Get(), kInside, folder, leaf_.c_str()) != 0)
        return AOutcome::failed;
    named_ = false;
    return AOutcome::done;
}

// The new file takes everything of the file it replaces before it takes the name, so that the name holds
// the old file or the new one as the old one was at every instant. A name found empty, at the start or at
// any later look, gets a new file, with what the system gives new files there; another file found there
// is judged again, a few times at most.
bool AFileReplacement::Replace()
{
    const int folder = folder_.Get();
    bool prepared = false, named = false;
    for (int look = 0; look < 4; ++look) {
        struct stat st;
        if (::fstatat(folder, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !GiveFresh())
                return false;
            if (PlaceNew())
                return true;
            if (errno != EEXIST) // else something came meanwhile, judged as anything else would be
                return false;
            continue;
        }
        // Only the file found gives the new file anything; what stands there now is judged by the exchange,
        // or without it by its owner. Should the file found be out of reach of its own descriptor (a file
        // system that lets a replaced file go), it gives nothing: another save replaced it meanwhile.
        if (hasOld_ && !given_ && !oldGone_ && !TakeOver(old_.Get())) {
            if (errno != ENOENT && errno != ESTALE)
                return false;
            oldGone_ = true;
            refusal_ = ARefusal::none;
            if (!GiveFresh())
                return false;
        }
        if (!prepared)
            Step(AStep::Prepared);
        prepared = true;
        ListOwn();
        if (!named_) {
            if ((!aside_ && !MakeAside()) || !LinkUnnamed(fd_.Get(), aside_.Get(), kInside))
                return false;
            named_ = true;
        }
        if (!named)
            Step(AStep::Named);
        named = true;
        AOutcome outcome = AOutcome::failed;
        if (exchanges && marked_ && !listed_ && !MarkAside()) // from anything to the files it may drop
            return false;
        if (exchanges && ::renameat2(aside_.Get(), kInside, folder, leaf_.c_str(), RENAME_EXCHANGE) == 0)
            return Exchange();
        if (exchanges && errno == ENOENT)
            outcome = AOutcome::gone;
        else if (exchanges && errno != EINVAL && errno != ENOSYS)
            return false;
        else
            outcome = ReplacePlainly();
        if (outcome != AOutcome::gone)
            return outcome == AOutcome::done;
    }
    refusal_ = ARefusal::changed;
    errno = EBUSY;
    return false;
}

bool AFileReplacement::Commit(bool sync)
{
    refusal_ = ARefusal::none;
    kept_.clear();
    newAtName_ = false;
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
    const bool replaced = Replace();
    old_.Reset(); // a file system that keeps a replaced file while it is open may let it go
    if (!replaced) {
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
