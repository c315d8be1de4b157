#include "lib/Appversion.h"

#include "platform/win32/exceptions.h"
#include "platform/win32/version.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The text of one string of the block; ASystemError when it is missing or empty.
AMString QueryString(const _TK::_CVec<unsigned char>& block, const char* prefix, const char* key)
{
    AMString path = AMString(prefix) + key;
    LPVOID text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), path.CStr(), &text, &length) || !text || length == 0)
        throw _TK::ASystemError();
    return AMString(static_cast<const char*>(text));
}

} // namespace

AAppVersion::AAppVersion(const AFileName& moduleFileName)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(moduleFileName.CStr(), &handle);
    if (size == 0)
        throw _TK::ASystemError();
    _TK::_CVec<unsigned char> block(size, 0);
    if (!GetFileVersionInfoA(moduleFileName.CStr(), handle, size, block.data()))
        throw _TK::ASystemError();

    LPVOID translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || !translation ||
        length == 0)
        throw _TK::ASystemError();
    const auto* pair = static_cast<const unsigned char*>(translation);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X%04X\\", unsigned(pair[0] | pair[1] << 8),
                  unsigned(pair[2] | pair[3] << 8));

    fileDescription_ = QueryString(block, prefix, "FileDescription");
    productVersion_ = QueryString(block, prefix, "ProductVersion");

    const char* v = productVersion_.CStr();
    const char* first = v;
    while (*first && !IsDigitChar(*first))
        ++first;
    if (*first) {
        shortVersion_ = AMString(first, 1);
        shortVersion_ += '.';
        const char* next = first + 1;
        while (*next && !IsDigitChar(*next))
            ++next;
        shortVersion_ += *next ? *next : '0';
    } else {
        shortVersion_ = "";
    }
    versionDigits_ = "";
    for (const char* p = v; *p; ++p)
        if (IsDigitChar(*p))
            versionDigits_ += *p;

    legalCopyright_ = QueryString(block, prefix, "LegalCopyright");
    internalName_ = QueryString(block, prefix, "InternalName");
}

AAppVersion::~AAppVersion() = default;

const AAppVersion& AAppVersion::Program()
{
    static const AAppVersion version(AFileName::ModuleFileName(nullptr));
    return version;
}

const OSVERSIONINFOA& AAppVersion::SystemVersion()
{
    if (systemVersion_.dwOSVersionInfoSize == 0) {
        systemVersion_.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(&systemVersion_)) {
            // Refused: every number 0 and no extra text, so the texts read "Unknown" and "0".
            std::memset(&systemVersion_, 0, sizeof systemVersion_);
            systemVersion_.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
            systemVersion_.dwPlatformId = VER_PLATFORM_POSIX;
        }
    }
    return systemVersion_;
}

AMString AAppVersion::GetOSName()
{
    const OSVERSIONINFOA& v = SystemVersion();
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        return AMString("Win32s");
    case VER_PLATFORM_WIN32_WINDOWS:
        return AMString(v.dwMinorVersion == 0 ? "Windows 95" : "Windows 98");
    case VER_PLATFORM_WIN32_NT:
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0)
            return AMString("Windows 2000");
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1)
            return AMString("Windows XP");
        return AMString("Windows NT");
    case VER_PLATFORM_POSIX: {
        // This system names itself: the system's name from the extra text "<system> <release>", with the
        // version numbers.
        const std::string_view extra(v.szCSDVersion, ::strnlen(v.szCSDVersion, sizeof v.szCSDVersion));
        const std::string_view system = extra.substr(0, extra.find(' '));
        if (system.empty())
            return AMString("Unknown");
        return AMString(system.data(), system.size()) + " " + GetOSMajorText() + "." + GetOSMinorText() + "." +
               GetOSBuildText();
    }
    default:
        return AMString("Unknown");
    }
}

AMString AAppVersion::GetOSMajorText() { return IntToText(int32_t(SystemVersion().dwMajorVersion), 0); }

AMString AAppVersion::GetOSMinorText() { return IntToText(int32_t(SystemVersion().dwMinorVersion), 0); }

AMString AAppVersion::GetOSBuildText()
{
    const OSVERSIONINFOA& v = SystemVersion();
    const DWORD build = v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? (v.dwBuildNumber & 0xFFFF) : v.dwBuildNumber;
    return UIntToText(build, 0);
}

namespace {

// A name call into a zeroed buffer; the empty text when the call fails.
template <class Call>
AMString NameText(Call call)
{
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    DWORD size = sizeof buffer;
    if (!call(buffer, &size))
        return AMString("");
    buffer[sizeof buffer - 1] = '\0';
    return AMString(buffer);
}

} // namespace

AMString GetComputerNameText() { return NameText(GetComputerNameA); }

AMString GetUserNameText() { return NameText(GetUserNameA); }
