#include "platform/win32/fileattributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace w32 {

namespace {

constexpr char kDefaultList[] = "system.posix_acl_default";

// Reads what `read` gives as listxattr and getxattr give it: its size when asked with no room, then the
// bytes. What grew between the two calls is read again.
template <typename ARead>
bool ReadGrowing(std::vector<char>& out, ARead read)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        try {
            out.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return false;
        }
        const ssize_t n = size == 0 ? 0 : read(out.data(), out.size());
        if (n >= 0) {
            out.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Where the extended attributes of the file fd are read: through fd itself, or, for one opened with O_PATH
// (whose descriptor reads none), through its path under /proc, which a system without /proc or a file
// system that cannot find a file gone from its name may not serve.
struct AAttributeSource {
    int fd;
    AFdPath path;
    bool byPath;

    explicit AAttributeSource(int f) : fd(f), path(f), byPath((::fcntl(f, F_GETFL) & O_PATH) != 0) {}
    ssize_t List(char* at, std::size_t size) const
    {
        return byPath ? ::listxattr(path.text, at, size) : ::flistxattr(fd, at, size);
    }
    ssize_t Get(const char* name, char* at, std::size_t size) const
    {
        return byPath ? ::getxattr(path.text, name, at, size) : ::fgetxattr(fd, name, at, size);
    }
};

// The names of the extended attributes of the file, each ended by a zero; none where the file system
// keeps none.
bool ListAttributes(const AAttributeSource& file, std::vector<char>& names)
{
    if (ReadGrowing(names, [&](char* at, std::size_t size) { return file.List(at, size); }))
        return true;
    names.clear();
    return errno == ENOTSUP;
}

// The value of the extended attribute `name` of the file. False with errno (ENODATA: none).
bool ReadAttribute(const AAttributeSource& file, const char* name, std::vector<char>& value)
{
    return ReadGrowing(value, [&](char* at, std::size_t size) { return file.Get(name, at, size); });
}

template <typename AEach>
void ForEachName(const std::vector<char>& names, AEach each)
{
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        each(name);
    }
}

} // namespace

bool ReadFileAttributes(int fd, AFileAttributes& out, const char* ignored)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    out.uid = st.st_uid;
    out.gid = st.st_gid;
    out.mode = st.st_mode & 07777;
    out.extended.clear();
    const AAttributeSource file(fd);
    std::vector<char> names;
    if (!ListAttributes(file, names))
        return false;
    bool ok = true;
    try {
        ForEachName(names, [&](const char* name) {
            if (!ok || std::strcmp(name, kDefaultList) == 0 || (ignored && std::strcmp(name, ignored) == 0))
                return;
            std::vector<char> value;
            if (ReadAttribute(file, name, value))
                out.extended.emplace_back(name, std::move(value));
            else if (errno != ENODATA) // gone meanwhile
                ok = false;
        });
        std::sort(out.extended.begin(), out.extended.end());
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    return ok;
}

bool GiveFileAttributes(const AFileAttributes& from, int fd, int listFault)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    bool idsKept = true;
    if ((now.st_uid != from.uid || now.st_gid != from.gid) && ::fchown(fd, from.uid, from.gid) != 0) {
        idsKept = false;
        (void)::fchown(fd, static_cast<uid_t>(-1), from.gid);
    }
    const auto has = [&](const char* name) {
        return std::any_of(from.extended.begin(), from.extended.end(), [&](const auto& e) { return e.first == name; });
    };
    // The file's own (a list inherited from its folder's default, a mark) go unless `from` has them.
    std::vector<char> names;
    bool hasList = false;
    if (ListAttributes(AAttributeSource(fd), names))
        ForEachName(names, [&](const char* name) {
            if (std::strcmp(name, kAccessListAttribute) == 0)
                hasList = true;
            else if (!has(name))
                ::fremovexattr(fd, name);
        });
    const std::vector<char>* list = nullptr;
    for (const auto& [name, value] : from.extended) {
        if (name == kAccessListAttribute)
            list = &value;
        else
            ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
    ::fchmod(fd, idsKept ? from.mode : from.mode & ~mode_t(S_ISUID | S_ISGID));
    if (list) {
        if (listFault != 0 || ::fsetxattr(fd, kAccessListAttribute, list->data(), list->size(), 0) != 0) {
            if (listFault != 0)
                errno = listFault;
            return false;
        }
        return true;
    }
    // A list to take away only where there is one: a file system of one owner refuses anyone else even
    // the removal of none.
    return !hasList || ::fremovexattr(fd, kAccessListAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
}

} // namespace w32
