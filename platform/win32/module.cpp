#include "platform/win32/module.h"

#include "platform/win32/drives.h"

#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
std::optional<std::string>& Override()
{
    static std::optional<std::string> path;
    return path;
}
} // namespace

void w32::OverrideModuleFileName(const char* windowsPath)
{
    if (windowsPath)
        Override() = std::string(windowsPath);
    else
        Override().reset();
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (module != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::string windows;
    if (Override()) {
        windows = *Override();
    } else {
        std::string posix(4096, '\0');
        for (;;) {
            const ssize_t n = readlink("/proc/self/exe", posix.data(), posix.size());
            if (n < 0) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return 0;
            }
            if (size_t(n) < posix.size()) {
                posix.resize(size_t(n));
                break;
            }
            posix.resize(posix.size() * 2);
        }
        if (!w32::PosixToWindows(posix, windows))
            return 0; // last error set by the translation
    }
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (windows.size() + 1 > size) {
        std::memcpy(buffer, windows.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, windows.data(), windows.size() + 1);
    return DWORD(windows.size());
}
