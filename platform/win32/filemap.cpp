#include "platform/win32/filemap.h"

#include "platform/win32/runtime.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MappingObject : public w32::KernelObject {
public:
    MappingObject(int fd, std::string name, size_t size) : fd(fd), name(std::move(name)), size(size) {}
    ~MappingObject() override
    {
        w32::AFileLock guard = w32::LockInFolder("shm.lock");
        // Converting our shared lock succeeds only when no other handle anywhere holds the block.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            shm_unlink(name.c_str());
        close(fd);
    }

    int fd;
    std::string name;
    size_t size;
};

std::mutex viewsLock;
std::map<const void*, size_t> views;

// Opens the existing block under the guard: ours and private, and held by someone. A block that
// nobody holds was left by processes that ended without closing it; it is removed.
int OpenExisting(const std::string& name, size_t& size)
{
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        shm_unlink(name.c_str());
        close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    if (flock(fd, LOCK_SH) != 0) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

} // namespace

namespace w32 {

std::string SharedMemoryName(LPCSTR name)
{
    std::string tag = SessionTag();
    if (tag.empty() || !name || !*name)
        return {};
    return "/glimmerpress-" + std::to_string(geteuid()) + "-" + tag + "-" + EscapeObjectName(name);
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
    std::string shmName = w32::SharedMemoryName(name);
    if (file != INVALID_HANDLE_VALUE || protect != PAGE_READWRITE || size == 0 || shmName.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    w32::AFileLock guard = w32::LockInFolder("shm.lock");
    if (!guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 || flock(fd, LOCK_SH) != 0) {
                shm_unlink(shmName.c_str());
                close(fd);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            SetLastError(ERROR_SUCCESS);
            return new MappingObject(fd, shmName, size);
        }
        if (errno != EEXIST) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        size_t existing = 0;
        fd = OpenExisting(shmName, existing);
        if (fd >= 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return new MappingObject(fd, shmName, existing);
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return nullptr; // not ours: leave it alone and fail
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

HKOBJECT OpenFileMappingA(DWORD, BOOL, LPCSTR name)
{
    std::string shmName = w32::SharedMemoryName(name);
    if (shmName.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    w32::AFileLock guard = w32::LockInFolder("shm.lock");
    if (!guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    size_t size = 0;
    int fd = OpenExisting(shmName, size);
    if (fd < 0)
        return nullptr;
    SetLastError(ERROR_SUCCESS);
    return new MappingObject(fd, shmName, size);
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
    std::lock_guard<std::mutex> hold(viewsLock);
    views[view] = bytes;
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
