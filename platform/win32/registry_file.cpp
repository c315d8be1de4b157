#include "platform/win32/registry_file.h"

#include "platform/win32/filereplacement.h"
#include "platform/win32/ownfolders.h"
#include "platform/win32/registry_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32::reg {

namespace {

// A store this large was not written by us: it is taken as damaged rather than read into memory.
constexpr off_t kMaxStoreBytes = 16 * 1024 * 1024;
// Copies of refused stores kept side by side before the oldest names run out.
constexpr int kMaxDamagedCopies = 1000;

int readFault = 0;

AFileIdentity IdentityOf(const struct stat& st)
{
    AFileIdentity id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    return id;
}

// The first free name of "<file>.damaged", "<file>.damaged.2", ...: an earlier copy is never replaced.
bool RenameToFreeName(const std::string& file, std::string& aside)
{
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        aside = file + ".damaged";
        if (number > 1) {
            aside += '.';
            aside += std::to_string(number);
        }
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace rename: we hold the store's lock, so a name free now stays
        // free for our rename.
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0)
            continue;
        return errno == ENOENT && ::rename(file.c_str(), aside.c_str()) == 0;
    }
    errno = EEXIST;
    return false;
}

} // namespace

bool AFileIdentity::operator==(const AFileIdentity& o) const
{
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
}

AFileIdentity IdentityOf(const std::string& file)
{
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 || ::lstat(file.c_str(), &st) == 0)
        return IdentityOf(st);
    return AFileIdentity{};
}

ALoadResult LoadFile(const std::string& file, AKey& top, AFileIdentity& id)
{
    id = AFileIdentity{};
    // Opened without waiting: a FIFO or a device in its place must not hold up the program. Links are
    // followed as writing the store follows them, so that a run never takes settings it would not write.
    const int fd = w32::OpenFollowingLinks(file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        id = IdentityOf(file);
        errno = error;
        if (!id.exists) { // nothing there is an empty store
            if (error != ENOENT && error != ENOTDIR)
                return ALoadResult::unavailable;
            top = AKey{};
            return ALoadResult::loaded;
        }
        // A link that leads nowhere or in a loop, or a device or socket, is there all the same; a link
        // that is not followed is another user's store, which cannot be read as this one's.
        return error == ENOENT || error == ELOOP || error == ENXIO || error == ENODEV ? ALoadResult::damaged
                                                                                      : ALoadResult::unavailable;
    }
    ALoadResult result = ALoadResult::loaded;
    std::string text;
    try {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            id = IdentityOf(file);
            result = ALoadResult::unavailable;
        } else {
            id = IdentityOf(st);
            if (!S_ISREG(st.st_mode) || st.st_size > kMaxStoreBytes)
                result = ALoadResult::damaged;
        }
        if (result == ALoadResult::loaded) {
            text.reserve(static_cast<size_t>(st.st_size));
            char buf[65536];
            for (;;) {
                const ssize_t n = readFault ? (errno = readFault, -1) : ::read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    result = ALoadResult::unavailable;
                    break;
                }
                if (n == 0)
                    break;
                text.append(buf, static_cast<size_t>(n));
                if (static_cast<off_t>(text.size()) > kMaxStoreBytes) {
                    result = ALoadResult::damaged;
                    break;
                }
            }
        }
    } catch (...) { // no memory for the text
        ::close(fd);
        throw;
    }
    const int error = errno;
    ::close(fd);
    // Read aside, so that a store that cannot be taken (or memory that runs out) leaves the tree as it was.
    AKey read;
    if (result == ALoadResult::loaded && !text.empty() && !Parse(text, read))
        result = ALoadResult::damaged;
    if (result == ALoadResult::loaded)
        top = std::move(read);
    errno = error;
    return result;
}

void SetReadFault(int error)
{
    readFault = error;
}

w32::AFileLock LockStore(const std::string& file)
{
    // A folder that cannot be made as this user's own (in another account's home) leaves the store
    // unwritable, as a read-only folder does.
    if (!w32::MakeOwnFolders(file.substr(0, file.rfind('/'))))
        return w32::AFileLock(std::string());
    return w32::AFileLock(file + ".lock");
}

AsideResult KeepAside(const std::string& file, const AFileIdentity& seen, bool locked, bool notices)
{
    std::optional<w32::AFileLock> lock;
    if (!locked) {
        lock.emplace(file + ".lock");
        if (!lock->Held())
            return AsideResult::failed;
    }
    if (!(IdentityOf(file) == seen))
        return AsideResult::replaced;
    std::string aside;
    if (!RenameToFreeName(file, aside)) {
        if (notices)
            std::fprintf(stderr,
                         "glimmerpress: the settings file %s could not be read nor set aside (%s); "
                         "settings are not saved while it is there\n",
                         file.c_str(), std::strerror(errno));
        return AsideResult::failed;
    }
    if (notices)
        std::fprintf(stderr, "glimmerpress: the settings file %s could not be read; kept as %s\n", file.c_str(),
                     aside.c_str());
    return AsideResult::keptAside;
}

bool WriteStore(const std::string& file, const AKey& top, std::string& reason)
{
    // Through a link, only to a file that is there. A new store is the user's alone; one replaced keeps
    // its mode, owner and access list (a link's target may be shared or read-only on purpose).
    w32::AFileReplacement replacement;
    bool found = replacement.Find(file);
    if (found && replacement.FollowedALink() && !replacement.Existing()) {
        found = false;
        errno = ENOENT;
    }
    if (!found || !replacement.Begin(0600)) {
        reason = std::strerror(errno);
        return false;
    }
    off_t written = 0;
    bool tooLarge = false;
    int error = 0;
    Serialise(top, [&](std::string_view piece) {
        written += static_cast<off_t>(piece.size());
        // Written, a larger store would be refused at the next start and every setting lost.
        tooLarge = written > kMaxStoreBytes;
        if (!tooLarge && !replacement.Write(piece.data(), piece.size()))
            error = errno;
        return !tooLarge && error == 0;
    });
    // Synced before it takes the name, as a picture is: an exchanging rename leaves the file system no
    // cause to flush the new file's data first, and a power cut would leave an empty store.
    if (!tooLarge && error == 0 && !replacement.Commit(true))
        error = errno;
    if (!tooLarge && error == 0)
        return true;
    if (tooLarge)
        reason = "it would be larger than the 16 MiB a settings file may have";
    else if (replacement.Refusal() == w32::AFileReplacement::ARefusal::accessList)
        reason = std::string("its access list could not be kept (") + std::strerror(error) + ")";
    else if (replacement.Refusal() == w32::AFileReplacement::ARefusal::changed)
        reason = "another program replaced it meanwhile";
    else if (replacement.Refusal() == w32::AFileReplacement::ARefusal::othersFile)
        reason = "it is another user's, which this file system cannot replace keeping its owner and permissions";
    else
        reason = std::strerror(error);
    return false;
}

} // namespace w32::reg
