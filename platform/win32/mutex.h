// Named mutexes over lock files of the runtime folder. Every handle holds a shared flock on the name's
// lock file for its life, so "the mutex exists" means some live process holds a handle; a process
// that ends or crashes leaves nothing behind that counts. Ownership (WaitForSingleObject and
// ReleaseMutex) is a second, exclusive flock, recursive per thread as the system's mutexes are.
#pragma once

#include "platform/win32/kobject.h"

constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD ERROR_NOT_OWNER = 288;

struct SECURITY_ATTRIBUTES;

// A handle to the existing mutex of that name, or nullptr (ERROR_FILE_NOT_FOUND) when none exists.
HKOBJECT OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);

// A handle to the mutex of that name, made when none exists. The last error is ERROR_ALREADY_EXISTS
// when it existed already (also when another process made it since our OpenMutexA), else 0.
HKOBJECT CreateMutexA(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCSTR name);

// Takes ownership, waiting at most the given milliseconds (INFINITE: no limit). WAIT_OBJECT_0,
// WAIT_TIMEOUT, or WAIT_FAILED for a handle that is not a mutex.
DWORD WaitForSingleObject(HKOBJECT object, DWORD milliseconds);

// Gives up one level of the calling thread's ownership; FALSE (ERROR_NOT_OWNER) when it owns none.
BOOL ReleaseMutex(HKOBJECT object);
