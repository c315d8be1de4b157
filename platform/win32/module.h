// GetModuleFileNameA: the running program's path in Windows form (through the drive table).
#pragma once

#include "platform/win32/wintypes.h"

// Module 0 (the program itself) only. Writes the path and its terminating zero and returns the length;
// 0 with the last error set when the path cannot be read or has no Windows form. A buffer too small
// receives the cut path, terminated, and the result is the buffer size (ERROR_INSUFFICIENT_BUFFER).
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace w32 {
// Tests: answer GetModuleFileNameA with this Windows-form path instead; null restores the real one.
void OverrideModuleFileName(const char* windowsPath);
} // namespace w32
