// The store's file: read, set aside when refused, replaced atomically, and locked while changed.
#pragma once

#include "platform/win32/filelock.h"
#include "platform/win32/registry_tree.h"

#include <string>

#include <sys/types.h>
#include <time.h>

namespace w32::reg {

// What a store file was when looked at, to tell whether another process replaced it since.
struct AFileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};

    bool operator==(const AFileIdentity& o) const;
};

// The file a link leads to, else the link itself (a dangling link or a loop is a file of its own).
AFileIdentity IdentityOf(const std::string& file);

enum class ALoadResult {
    loaded,     // read into the tree; a missing file is an empty store
    damaged,    // not a store we can take: its type, its size, a link that leads nowhere or in a loop, its text
    unavailable // it could not be read just now (no descriptor or memory left, an I/O error, no permission)
};

// Reads the file into top, which is left as it was unless it loaded (also when memory runs out). `id` tells what
// was looked at, also when it was refused, so that exactly that file can be set aside. A link is read through.
// When unavailable, errno tells why.
ALoadResult LoadFile(const std::string& file, AKey& top, AFileIdentity& id);

// For tests: every read of a store file fails with this error (0: none), as a failing disk makes it.
void SetReadFault(int error);

// An exclusive lock on "<file>.lock", made with its folders when missing; not held (errno telling why) when
// a folder would have to be made in a folder not this user's own.
w32::AFileLock LockStore(const std::string& file);

enum class AsideResult { keptAside, replaced, failed };

// Renames a refused store (a link: the link itself) to the first free numbered ".damaged" name, unless
// it is no longer what `seen` says. `locked`: the caller holds the store's lock.
AsideResult KeepAside(const std::string& file, const AFileIdentity& seen, bool locked, bool notices);

// Writes the tree's text form to a temporary file that then replaces the store; through a link, the file
// it leads to is replaced, so that the link stays. The new file has the mode and, where the process may
// give it, the owner of the file it replaces. A text larger than LoadFile accepts is not written. False
// with `reason` (for a notice) when the store was not replaced.
bool WriteStore(const std::string& file, const AKey& top, std::string& reason);

} // namespace w32::reg
