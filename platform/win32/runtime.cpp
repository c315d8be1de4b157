#include "platform/win32/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

namespace {

// A folder we made or found: a real directory (no link), ours, and closed to everybody else.
bool IsPrivateDirectory(const std::string& dir)
{
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The folder, made when missing; empty unless it is private to us.
std::string MadePrivate(const std::string& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateDirectory(dir) ? dir : std::string();
}

// The folder of the user's cache that stands in for the fallback in /tmp, named after the machine, as a
// home folder may serve several. Empty without a home.
std::string CacheFallback()
{
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        cache = xdg;
    } else {
        const char* home = std::getenv("HOME");
        passwd entry{};
        passwd* user = nullptr;
        char text[4096];
        if ((!home || *home != '/') && getpwuid_r(geteuid(), &entry, text, sizeof text, &user) == 0 && user)
            home = user->pw_dir;
        if (!home || *home != '/')
            return {};
        cache = std::string(home) + "/.cache";
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return cache + "/glimmerpress-run-" + EscapeObjectName(host);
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
    if (const char* dir = std::getenv("GLIMMERPRESS_RUNTIME_DIR"); dir && *dir)
        return MadePrivate(dir);
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return MadePrivate(std::string(xdg) + "/glimmerpress");
    // The cache's folder exists only where the name in /tmp was taken, and is chosen from then on.
    const std::string cached = CacheFallback();
    if (!cached.empty() && IsPrivateDirectory(cached))
        return cached;
    if (std::string shared = MadePrivate("/tmp/glimmerpress-" + std::to_string(geteuid())); !shared.empty())
        return shared;
    if (cached.empty())
        return {};
    mkdir(cached.substr(0, cached.rfind('/')).c_str(), 0700);
    return MadePrivate(cached);
}

AFileLock LockInFolder(const std::string& fileName)
{
    const std::string dir = RuntimeDirectory();
    return AFileLock(dir.empty() ? std::string() : dir + "/" + fileName, O_NOFOLLOW);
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
