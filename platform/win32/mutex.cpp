#include "platform/win32/mutex.h"

#include "platform/win32/runtime.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The ownership side of one mutex name, shared by all handles of this process to that name: the
// system's mutex is one object however many handles refer to it.
struct OwnerState {
    std::string ownPath;
    int ownFd = -1;
    std::timed_mutex gate; // keeps the other threads of this process out while one owns it
    std::atomic<std::thread::id> owner{};
    unsigned count = 0;

    ~OwnerState()
    {
        if (ownFd >= 0)
            close(ownFd); // drops an ownership still held
        if (count > 0)
            gate.unlock(); // the owner closed its last handle while owning
    }
};

std::mutex statesLock;
std::map<std::string, std::weak_ptr<OwnerState>> states;

std::shared_ptr<OwnerState> StateFor(const std::string& path)
{
    std::lock_guard<std::mutex> hold(statesLock);
    std::shared_ptr<OwnerState> state = states[path].lock();
    if (!state) {
        state = std::make_shared<OwnerState>();
        state->ownPath = path + ".own";
        states[path] = state;
    }
    return state;
}

class MutexObject : public w32::KernelObject {
public:
    MutexObject(int fd, std::shared_ptr<OwnerState> state) : existFd(fd), state(std::move(state)) {}
    ~MutexObject() override { close(existFd); }

    int existFd;
    std::shared_ptr<OwnerState> state;
};

std::string LockPath(LPCSTR name)
{
    std::string dir = w32::RuntimeDirectory();
    if (dir.empty() || !name)
        return {};
    return dir + "/mutex-" + w32::EscapeObjectName(name);
}

// Nobody else holds a handle when we can take the exclusive lock.
bool HeldByOthers(int fd)
{
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;
    return errno == EWOULDBLOCK;
}

HKOBJECT HandleOn(int fd, const std::string& path)
{
    if (flock(fd, LOCK_SH) != 0) { // converts our exclusive probe, or joins the other holders
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return new MutexObject(fd, StateFor(path));
}

bool LockUntil(int fd, DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return flock(fd, LOCK_EX) == 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

HKOBJECT OpenMutexA(DWORD, BOOL, LPCSTR name)
{
    std::string path = LockPath(name);
    w32::AFileLock guard = w32::LockInFolder("mutex.lock");
    if (path.empty() || !guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || !HeldByOthers(fd)) {
        if (fd >= 0)
            close(fd); // a lock file that nobody holds is what a finished process leaves
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return HandleOn(fd, path);
}

HKOBJECT CreateMutexA(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCSTR name)
{
    std::string path = LockPath(name);
    HKOBJECT handle = nullptr;
    bool existed = false;
    {
        w32::AFileLock guard = w32::LockInFolder("mutex.lock");
        if (path.empty() || !guard.Held()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        existed = HeldByOthers(fd);
        handle = HandleOn(fd, path);
    }
    if (handle && initialOwner)
        WaitForSingleObject(handle, INFINITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

DWORD WaitForSingleObject(HKOBJECT object, DWORD milliseconds)
{
    auto* mutex = dynamic_cast<MutexObject*>(object);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    OwnerState& s = *mutex->state;
    if (s.owner.load() == std::this_thread::get_id()) {
        ++s.count;
        return WAIT_OBJECT_0;
    }
    auto start = Clock::now();
    if (milliseconds == INFINITE)
        s.gate.lock();
    else if (!s.gate.try_lock_for(std::chrono::milliseconds(milliseconds)))
        return WAIT_TIMEOUT;
    if (s.ownFd < 0)
        s.ownFd = open(s.ownPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    DWORD left = milliseconds;
    if (milliseconds != INFINITE) {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        left = spent >= milliseconds ? 0 : milliseconds - static_cast<DWORD>(spent);
    }
    if (s.ownFd < 0 || !LockUntil(s.ownFd, left)) {
        s.gate.unlock();
        if (s.ownFd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        return WAIT_TIMEOUT;
    }
    s.owner = std::this_thread::get_id();
    s.count = 1;
    return WAIT_OBJECT_0;
}

BOOL ReleaseMutex(HKOBJECT object)
{
    auto* mutex = dynamic_cast<MutexObject*>(object);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    OwnerState& s = *mutex->state;
    if (s.owner.load() != std::this_thread::get_id() || s.count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--s.count == 0) {
        s.owner = std::thread::id();
        flock(s.ownFd, LOCK_UN);
        s.gate.unlock();
    }
    return TRUE;
}
