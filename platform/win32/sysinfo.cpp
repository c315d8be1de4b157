#include "platform/win32/sysinfo.h"

#include "platform/win32/codec.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

std::optional<std::string> gComputer, gUser;
std::optional<OSVERSIONINFOA> gVersion;

// Up to three decimal numbers of a release text such as "6.1.0-18-amd64".
void ReleaseNumbers(const char* release, DWORD numbers[3])
{
    const char* p = release;
    for (int i = 0; i < 3; ++i) {
        numbers[i] = 0;
        if (*p < '0' || *p > '9')
            return;
        while (*p >= '0' && *p <= '9') {
            numbers[i] = numbers[i] * 10 + DWORD(*p - '0');
            ++p;
        }
        if (*p != '.')
            return;
        ++p;
    }
}

bool HostName(std::string& name)
{
    if (gComputer) {
        name = *gComputer;
        return true;
    }
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return false;
    name = buf;
    return true;
}

bool UserName(std::string& name)
{
    if (gUser) {
        name = *gUser;
        return true;
    }
    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(bufSize > 0 ? size_t(bufSize) : 16384);
    passwd pw;
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    name = found->pw_name;
    return true;
}

bool ToCp932(const std::string& utf8, std::string& out)
{
    if (!w32::Utf8ToCp932(utf8, out)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

} // namespace

void w32::OverrideSystemNames(const char* computerUtf8, const char* userUtf8)
{
    gComputer = computerUtf8 ? std::optional<std::string>(computerUtf8) : std::nullopt;
    gUser = userUtf8 ? std::optional<std::string>(userUtf8) : std::nullopt;
}

void w32::OverrideSystemVersion(const OSVERSIONINFOA* version)
{
    gVersion = version ? std::optional<OSVERSIONINFOA>(*version) : std::nullopt;
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (gVersion) {
        *info = *gVersion;
        info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        return TRUE;
    }
    utsname u;
    if (::uname(&u) != 0)
        return FALSE;
    DWORD numbers[3];
    ReleaseNumbers(u.release, numbers);
    info->dwMajorVersion = numbers[0];
    info->dwMinorVersion = numbers[1];
    info->dwBuildNumber = numbers[2];
    info->dwPlatformId = VER_PLATFORM_POSIX;
    std::string text = std::string(u.sysname) + " " + u.release;
    size_t n = 0;
    for (char c : text) {
        if (n + 1 >= sizeof info->szCSDVersion)
            break;
        if (c >= 0x20 && c <= 0x7E) // plain ASCII only: the text goes on as Shift-JIS
            info->szCSDVersion[n++] = c;
    }
    info->szCSDVersion[n] = '\0';
    return TRUE;
}

BOOL GetComputerNameA(LPSTR buffer, DWORD* size)
{
    std::string utf8, name;
    if (!size || !HostName(utf8) || !ToCp932(utf8, name))
        return FALSE;
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return TRUE;
}

BOOL GetUserNameA(LPSTR buffer, DWORD* size)
{
    std::string utf8, name;
    if (!size || !UserName(utf8) || !ToCp932(utf8, name))
        return FALSE;
    if (!buffer || *size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size() + 1);
    return TRUE;
}
