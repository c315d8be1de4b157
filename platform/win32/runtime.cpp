#include "platform/win32/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

namespace {

std::string ChosenDirectory()
{
    if (const char* dir = std::getenv("GLIMMERPRESS_RUNTIME_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/glimmerpress";
    return "/tmp/glimmerpress-" + std::to_string(geteuid());
}

// A folder we made or found: a real directory (no link), ours, and closed to everybody else.
bool IsPrivateDirectory(const std::string& dir)
{
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

int OpenInFolder(const std::string& fileName, int flags)
{
    std::string dir = RuntimeDirectory();
    if (dir.empty())
        return -1;
    return open((dir + "/" + fileName).c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool ReadAll(int fd, void* data, size_t size)
{
    return pread(fd, data, size, 0) == static_cast<ssize_t>(size);
}

bool WriteAll(int fd, const void* data, size_t size)
{
    return pwrite(fd, data, size, 0) == static_cast<ssize_t>(size);
}

} // namespace

std::string RuntimeDirectory()
{
    std::string dir = ChosenDirectory();
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateDirectory(dir) ? dir : std::string();
}

AFileLock LockInFolder(const std::string& fileName)
{
    const std::string dir = RuntimeDirectory();
    return AFileLock(dir.empty() ? std::string() : dir + "/" + fileName, O_NOFOLLOW);
}

std::string SessionTag()
{
    AFileLock guard = LockInFolder("runtime.lock");
    if (!guard.Held())
        return {};
    int fd = OpenInFolder("session", O_RDWR | O_CREAT);
    if (fd < 0)
        return {};
    char text[9] = {};
    if (!ReadAll(fd, text, 8)) {
        std::random_device random;
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(random()));
        if (!WriteAll(fd, text, 8))
            text[0] = 0;
    }
    close(fd);
    return text;
}

DWORD NextSerial()
{
    AFileLock guard = LockInFolder("runtime.lock");
    if (!guard.Held())
        return 0;
    int fd = OpenInFolder("serial", O_RDWR | O_CREAT);
    if (fd < 0)
        return 0;
    DWORD value = 0;
    if (!ReadAll(fd, &value, sizeof value))
        value = 0x00010000; // a fresh folder: leave small numbers unused, they look like mistakes
    if (++value == 0)
        value = 1;
    bool ok = WriteAll(fd, &value, sizeof value);
    close(fd);
    return ok ? value : 0;
}

std::string EscapeObjectName(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    constexpr size_t limit = 160;
    if (out.size() > limit) {
        std::uint64_t h = 14695981039346656037ull; // FNV-1a over the whole name
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ull;
        char tail[18];
        std::snprintf(tail, sizeof tail, "~%016llX", static_cast<unsigned long long>(h));
        out.resize(limit - 17);
        out += tail;
    }
    return out;
}

} // namespace w32
