// The lock interface and the named mutex of the library. The mutex's name is a text of at most 259
// bytes in which "\", "." and blanks became "_"; an empty name stands for the program's file name.
#pragma once

#include "lib/Mstring.h"
#include "platform/win32/mutex.h"

#include <cstdint>

namespace _TK {

class ABaseExclude {
public:
    ABaseExclude() = default;
    virtual ~ABaseExclude() = default;
    // Both return the lock count after the call.
    virtual uint32_t Lock() = 0;
    virtual uint32_t Unlock() = 0;

protected:
    uint32_t lockCount_ = 0;
};

class AMutex : public ABaseExclude {
public:
    // Opens the mutex of that name or makes it; never throws (without a handle the mutex counts as
    // new and locking does nothing).
    explicit AMutex(const AMString& name);
    ~AMutex() override;
    AMutex(const AMutex&) = delete;
    AMutex& operator=(const AMutex&) = delete;

    uint32_t Lock() override;   // waits without time-out
    uint32_t Unlock() override; // only while locked
    // Waits at most the milliseconds; true (the count raised) when this thread now owns the mutex, or
    // when there is no mutex (as Lock, it then does nothing).
    bool TryLock(DWORD milliseconds);

    // True when the mutex was there already when this object opened it: another live holder, in
    // this process or another.
    bool Existed() const { return existed_; }
    const AMString& Name() const { return name_; }

    // The name rules alone: empty text gives the program's file name, cut to 259 bytes, then "\", "."
    // and blanks replaced by "_".
    static AMString MutexName(const AMString& text);

private:
    AMString name_;
    HKOBJECT handle_ = nullptr;
    bool existed_ = false;
};

} // namespace _TK
