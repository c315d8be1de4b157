// What a file replacement carries over from the file it replaces: owner, group, mode and the extended
// attributes (the access list among them), read from one file and given to another as a whole, and
// compared, to tell whether two files would let the same people do the same things.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace w32 {

struct AFileAttributes {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0; // the permission and set-id bits
    // Name and value, by name; neither a folder's default access list nor the mark of a temporary.
    std::vector<std::pair<std::string, std::vector<char>>> extended;

    bool operator==(const AFileAttributes&) const = default;
};

// The path under /proc by which a descriptor's file is reached again (also one opened with O_PATH, whose
// own descriptor reads no extended attributes). Only where the descriptor itself cannot serve: a system
// may have no /proc, and a file system may not find by it a file that lost its name.
struct AFdPath {
    explicit AFdPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
    char text[32];
};

// The name of the access list among the extended attributes.
inline constexpr char kAccessListAttribute[] = "system.posix_acl_access";

// Reads the attributes of the file fd, leaving out `ignored` among the extended ones: through fd itself,
// through /proc only for one opened with O_PATH. False with errno when they cannot all be read (ENOMEM for want of memory).
bool ReadFileAttributes(int fd, AFileAttributes& out, const char* ignored);

// Gives the file fd the attributes `from`: its owner and group where the process may give them (else the
// group alone, if it may), its extended attributes in place of the file's own (those that cannot be set
// are passed over, as a copy does), its mode (the set-id bits only with owner and group both kept) and
// its access list, or none. False with errno when the access list cannot be given or taken away: it may
// shut someone out whom the mode lets in. `listFault`, for tests, fails giving a list with that error.
bool GiveFileAttributes(const AFileAttributes& from, int fd, int listFault);

} // namespace w32
