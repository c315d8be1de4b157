#include "lib/Mutex.h"

#include "lib/Filename.h"

namespace _TK {

AMString AMutex::MutexName(const AMString& text)
{
    AMString name = text;
    if (name.Empty())
        name = AFileName::ModuleFileName(nullptr).Name().Text();
    if (name.Length() > 259)
        name = AMString(name.CStr(), 259);
    name = ReplaceAll(name, "\\", "_");
    name = ReplaceAll(name, ".", "_");
    name = ReplaceAll(name, " ", "_");
    return name;
}

AMutex::AMutex(const AMString& name)
{
    try {
        name_ = MutexName(name);
    } catch (...) {
        return; // no memory for the name: no mutex, as when the system refuses one
    }
    handle_ = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name_.CStr());
    if (handle_) {
        existed_ = true;
        return;
    }
    handle_ = CreateMutexA(nullptr, FALSE, name_.CStr());
    // A second start racing us between the two calls finds the mutex made by the other one here.
    existed_ = handle_ && GetLastError() == ERROR_ALREADY_EXISTS;
}

AMutex::~AMutex()
{
    while (lockCount_ > 0) {
        --lockCount_;
        ReleaseMutex(handle_);
    }
    if (handle_)
        CloseHandle(handle_);
}

uint32_t AMutex::Lock()
{
    WaitForSingleObject(handle_, INFINITE);
    return ++lockCount_;
}

bool AMutex::TryLock(DWORD milliseconds)
{
    if (handle_ && WaitForSingleObject(handle_, milliseconds) != WAIT_OBJECT_0)
        return false;
    ++lockCount_;
    return true;
}

uint32_t AMutex::Unlock()
{
    if (lockCount_ > 0) {
        --lockCount_;
        ReleaseMutex(handle_);
    }
    return lockCount_;
}

} // namespace _TK
