#include "platform/win32/version.h"

#include "platform/win32/drives.h"
#include "platform/win32/fd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The marker is kept here one bit flipped, so that this code's own bytes never hold it.
constexpr unsigned char kFlippedMarker[16] = {0x76, 0xB8, 0xB3, 0xB6, 0xB2, 0xB2, 0xBA, 0xAD,
                                              0xA9, 0xBA, 0xAD, 0xAC, 0xB6, 0xB0, 0xB1, 0xE5};
constexpr size_t kHeader = 20;              // marker and the u32 size of the rest
constexpr uint32_t kMaxPayload = 64 * 1024; // far above any real block

std::string Marker()
{
    std::string m(16, '\0');
    for (size_t i = 0; i < 16; ++i)
        m[i] = char(~kFlippedMarker[i]);
    return m;
}

uint32_t Read32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Walks the entries of a block of `size` bytes; calls visit(key, value) for each; false when the block
// is not well formed (so a chance match of the marker is passed over).
template <class Visit>
bool Walk(const unsigned char* block, size_t size, Visit visit)
{
    if (size < kHeader || std::memcmp(block, Marker().data(), 16) != 0)
        return false;
    const uint32_t payload = Read32(block + 16);
    if (payload < 5 || payload > kMaxPayload || payload > size - kHeader)
        return false;
    const char* p = reinterpret_cast<const char*>(block + kHeader + 4);
    const char* end = reinterpret_cast<const char*>(block + kHeader + payload);
    for (;;) {
        const char* keyEnd = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        if (!keyEnd)
            return false;
        if (keyEnd == p) // the closing empty key: it must be the last byte
            return keyEnd + 1 == end;
        const char* value = keyEnd + 1;
        const char* valueEnd = value < end ? static_cast<const char*>(std::memchr(value, 0, size_t(end - value))) : nullptr;
        if (!valueEnd)
            return false;
        visit(std::string_view(p, size_t(keyEnd - p)), value, size_t(valueEnd - value));
        p = valueEnd + 1;
    }
}

// The file is read through a window of this size, never mapped whole: the program file of a build with
// debugging information is tens of megabytes, and a failure box reads it when memory is spent. Every
// block starting in the window's front part lies whole inside it.
constexpr size_t kMaxBlock = kHeader + kMaxPayload;
constexpr size_t kWindow = 4 * kMaxBlock;

// Reads until the buffer is full or the file ends; false on a read error.
bool Fill(int fd, unsigned char* buffer, size_t size, size_t& filled, bool& atEnd)
{
    while (filled < size && !atEnd) {
        const ssize_t n = ::read(fd, buffer + filled, size - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        atEnd = n == 0;
        filled += size_t(n);
    }
    return true;
}

// The first well-formed block of an open file, or false.
bool FindBlockIn(int fd, std::string& block)
{
    const std::unique_ptr<unsigned char[]> window(new (std::nothrow) unsigned char[kWindow]);
    if (!window) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    const std::string marker = Marker();
    size_t filled = 0;
    bool atEnd = false;
    for (;;) {
        if (!Fill(fd, window.get(), kWindow, filled, atEnd)) {
            SetLastError(ERROR_READ_FAULT);
            return false;
        }
        // The blocks that start before `front` are whole in the window; the rest waits for more of the file.
        const size_t front = atEnd ? filled : filled - kMaxBlock;
        const unsigned char* at = window.get();
        const unsigned char* end = window.get() + filled;
        while (const void* hit = ::memmem(at, size_t(end - at), marker.data(), marker.size())) {
            at = static_cast<const unsigned char*>(hit);
            if (size_t(at - window.get()) >= front)
                break;
            if (Walk(at, size_t(end - at), [](std::string_view, const char*, size_t) {})) {
                block.assign(reinterpret_cast<const char*>(at), kHeader + Read32(at + 16));
                return true;
            }
            ++at;
        }
        if (atEnd)
            break;
        std::memmove(window.get(), window.get() + front, filled - front);
        filled -= front;
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

// The first well-formed block in the file, or false.
bool FindBlock(LPCSTR fileName, std::string& block)
{
    std::string posix;
    if (!fileName || !w32::WindowsToPosix(fileName, posix))
        return false;
    const w32::AFd fd(::open(posix.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode))
        return FindBlockIn(fd.Get(), block);
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    std::string block;
    if (!FindBlock(fileName, block))
        return 0;
    return DWORD(block.size());
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data)
{
    std::string block;
    if (!data || !FindBlock(fileName, block))
        return FALSE;
    if (block.size() > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const auto* b = static_cast<const unsigned char*>(block);
    if (std::memcmp(b, Marker().data(), 16) != 0)
        return FALSE;
    const size_t size = kHeader + Read32(b + 16);
    *buffer = nullptr;
    *length = 0;
    std::string_view path(subBlock);
    if (SameNoCase(path, "\\VarFileInfo\\Translation")) {
        if (!Walk(b, size, [](std::string_view, const char*, size_t) {}))
            return FALSE;
        *buffer = const_cast<unsigned char*>(b + kHeader);
        *length = 4;
        return TRUE;
    }
    constexpr std::string_view prefix = "\\StringFileInfo\\";
    if (path.size() < prefix.size() + 9 || !SameNoCase(path.substr(0, prefix.size()), prefix) ||
        path[prefix.size() + 8] != '\\')
        return FALSE;
    char expected[9];
    std::snprintf(expected, sizeof expected, "%04X%04X", unsigned(b[kHeader] | b[kHeader + 1] << 8),
                  unsigned(b[kHeader + 2] | b[kHeader + 3] << 8));
    if (!SameNoCase(path.substr(prefix.size(), 8), expected))
        return FALSE;
    std::string_view key = path.substr(prefix.size() + 9);
    bool found = false;
    bool ok = Walk(b, size, [&](std::string_view k, const char* value, size_t n) {
        if (!found && SameNoCase(k, key)) {
            found = true;
            *buffer = const_cast<char*>(value);
            *length = n == 0 ? 0 : UINT(n + 1);
        }
    });
    return ok && found ? TRUE : FALSE;
}
