// System version, computer name and user name.
#pragma once

#include "platform/win32/wintypes.h"

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize; // 148
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// This system: none of the Windows families.
inline constexpr DWORD VER_PLATFORM_POSIX = 0x100;

inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

// From uname: the first three numbers of the release as major, minor and build, the platform
// VER_PLATFORM_POSIX, and "<system> <release>" as the extra text. The size field must be 148.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// The host name in Shift-JIS. *size: in, the buffer's size; out, the length without the zero, or on
// ERROR_BUFFER_OVERFLOW the size needed. FALSE also when the name has no Shift-JIS form.
BOOL GetComputerNameA(LPSTR buffer, DWORD* size);

// The name of the effective user from the password database, in Shift-JIS. *size: in, the buffer's
// size; out, the length with the zero (or the size needed, with ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameA(LPSTR buffer, DWORD* size);

namespace w32 {
// Tests: answer with these UTF-8 names as if the system gave them; null gives the real one again.
void OverrideSystemNames(const char* computerUtf8, const char* userUtf8);
// Tests: answer GetVersionExA with this (its size field ignored); null gives the real one again.
void OverrideSystemVersion(const OSVERSIONINFOA* version);
} // namespace w32
