#include "platform/win32/filemap.h"

#include "platform/win32/fd.h"
#include "platform/win32/runtime.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held while a block is made, opened or removed, so that no block is removed while it is being opened.
const char* const kGuard = "map.lock";

class MappingObject : public w32::KernelObject {
public:
    // Takes the descriptor over; when the object cannot be made, the caller's owner still closes it.
    MappingObject(w32::AFd& held, const std::string& path, size_t size) : path(path), size(size)
    {
        fd = held.Release();
    }
    ~MappingObject() override
    {
        try {
            w32::AFileLock guard = w32::LockInFolder(kGuard);
            // Converting our shared lock succeeds only when no other handle anywhere holds the block.
            if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                unlink(path.c_str());
        } catch (const std::bad_alloc&) {
            // No memory for the guard's name: the block stays, and the next to open it removes it when
            // nobody holds it.
        }
        close(fd);
    }

    int fd = -1;
    std::string path;
    size_t size;
};

std::mutex viewsLock;
std::map<const void*, size_t> views;

// Opens the existing block under the guard: ours and private, and held by someone. A block that
// nobody holds was left by processes that ended without closing it; it is removed.
w32::AFd OpenExisting(const std::string& path, size_t& size)
{
    w32::AFd held(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    const int fd = held.Get();
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return held;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return w32::AFd();
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        unlink(path.c_str());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return w32::AFd();
    }
    if (flock(fd, LOCK_SH) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return w32::AFd();
    }
    size = static_cast<size_t>(st.st_size);
    return held;
}

} // namespace

namespace w32 {

std::string SharedMemoryPath(LPCSTR name)
{
    std::string dir = RuntimeDirectory();
    if (dir.empty() || !name || !*name)
        return {};
    return dir + "/map-" + EscapeObjectName(name);
}

size_t ViewSize(LPCVOID view)
{
    std::lock_guard<std::mutex> hold(viewsLock);
    auto it = views.find(view);
    return it == views.end() ? 0 : it->second;
}

} // namespace w32

HKOBJECT CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES*, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                            LPCSTR name)
{
    std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
    std::string path = w32::SharedMemoryPath(name);
    if (file != INVALID_HANDLE_VALUE || protect != PAGE_READWRITE || size == 0 || path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    w32::AFileLock guard = w32::LockInFolder(kGuard);
    if (!guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        w32::AFd made(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (const int fd = made.Get(); fd >= 0) {
            // The pages are reserved: a view of a file system that has filled up must not fault later.
            if (fchmod(fd, 0600) != 0 || posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0 ||
                flock(fd, LOCK_SH) != 0) {
                unlink(path.c_str());
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            HKOBJECT object = nullptr;
            try {
                object = new MappingObject(made, path, size);
            } catch (...) {
                unlink(path.c_str()); // a block nobody holds
                throw;
            }
            SetLastError(ERROR_SUCCESS);
            return object;
        }
        if (errno != EEXIST) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        size_t existing = 0;
        w32::AFd found = OpenExisting(path, existing);
        if (found) {
            HKOBJECT object = new MappingObject(found, path, existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return object;
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return nullptr; // not a block of ours (only we or root could put it there): leave it alone
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

HKOBJECT OpenFileMappingA(DWORD, BOOL, LPCSTR name)
{
    std::string path = w32::SharedMemoryPath(name);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    w32::AFileLock guard = w32::LockInFolder(kGuard);
    if (!guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t size = 0;
    w32::AFd found = OpenExisting(path, size);
    if (!found)
        return nullptr;
    HKOBJECT object = new MappingObject(found, path, size);
    SetLastError(ERROR_SUCCESS);
    return object;
}

LPVOID MapViewOfFile(HKOBJECT object, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes)
{
    auto* mapping = dynamic_cast<MappingObject*>(object);
    std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (!mapping || offset % static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) != 0 || offset >= mapping->size ||
        bytes > mapping->size - offset) {
        SetLastError(mapping ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (bytes == 0)
        bytes = mapping->size - offset;
    int prot = (access & (FILE_MAP_WRITE | FILE_MAP_ALL_ACCESS)) ? PROT_READ | PROT_WRITE : PROT_READ;
    void* view = mmap(nullptr, bytes, prot, MAP_SHARED, mapping->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        std::lock_guard<std::mutex> hold(viewsLock);
        views[view] = bytes;
    } catch (...) {
        munmap(view, bytes);
        throw;
    }
    return view;
}

BOOL UnmapViewOfFile(LPCVOID view)
{
    size_t bytes = 0;
    {
        std::lock_guard<std::mutex> hold(viewsLock);
        auto it = views.find(view);
        if (it == views.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        bytes = it->second;
        views.erase(it);
    }
    munmap(const_cast<void*>(view), bytes);
    return TRUE;
}
