// The store's file: read, set aside when refused, replaced atomically, and locked while changed.
#pragma once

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

// Reads the file into top; false when it is there but cannot be read or parsed. `id` tells what was
// looked at, also when it was refused, so that exactly that file can be set aside. A link is read through;
// one that leads nowhere is refused.
bool LoadFile(const std::string& file, AKey& top, AFileIdentity& id);

// An exclusive flock on "<file>.lock", made with its folders when missing, held for the object's life.
class AFileLock {
public:
    explicit AFileLock(const std::string& file);
    ~AFileLock();
    AFileLock(const AFileLock&) = delete;
    AFileLock& operator=(const AFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

enum class AsideResult { keptAside, replaced, failed };

// Renames a refused store (a link: the link itself) to the first free numbered ".damaged" name, unless
// it is no longer what `seen` says. `locked`: the caller holds the store's lock.
AsideResult KeepAside(const std::string& file, const AFileIdentity& seen, bool locked, bool notices);

// Writes the tree's text form to a temporary file that then replaces the store; through a link, the file
// it leads to is replaced, so that the link stays. A text larger than LoadFile accepts is not written.
bool WriteStore(const std::string& file, const AKey& top);

} // namespace w32::reg
