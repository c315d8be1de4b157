// Access lists (POSIX ACLs) in the form the system keeps them, the extended attribute
// system.posix_acl_access, made and read without the acl library: for the tests of what a replaced file
// keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>
#include <sys/xattr.h>

namespace acls {

inline constexpr char kAttribute[] = "system.posix_acl_access";

enum ATag : std::uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };

struct AEntry {
    std::uint16_t tag;
    std::uint16_t perm; // 4 read, 2 write, 1 execute
    std::uint32_t id = 0xFFFFFFFFu;
};

// The attribute's bytes: version 2, then the entries in the order given (tags ascending, as the system
// wants them), all little-endian.
inline std::string Encode(const std::vector<AEntry>& entries)
{
    std::string bytes;
    const auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const AEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// A list that shuts `uid` out of a file whose other entries let everyone read it (as the mode 0644).
inline std::vector<AEntry> ShutOut(uid_t uid)
{
    return {{kUserObj, 6}, {kUser, 0, static_cast<std::uint32_t>(uid)}, {kGroupObj, 4}, {kMask, 4}, {kOther, 4}};
}

// Gives the file at path the list; false with errno (ENOTSUP where the file system keeps none).
inline bool Give(const std::string& path, const std::vector<AEntry>& entries)
{
    const std::string bytes = Encode(entries);
    return ::setxattr(path.c_str(), kAttribute, bytes.data(), bytes.size(), 0) == 0;
}

// The file's list as its bytes; empty when it has none.
inline std::string Of(const std::string& path)
{
    char bytes[1024];
    const ssize_t n = ::getxattr(path.c_str(), kAttribute, bytes, sizeof bytes);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

} // namespace acls
