#include "platform/win32/runtime.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

namespace {

// Why a folder cannot hold what the user's processes share, or empty when it is a real directory (no link),
// ours, and closed to everybody else. Worded to follow the folder's name.
std::string PrivacyFault(const std::string& dir)
{
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0)
        return "cannot be examined (" + std::error_code(errno, std::generic_category()).message() + ")";
    if (S_ISLNK(st.st_mode))
        return "is a link";
    if (!S_ISDIR(st.st_mode))
        return "is not a folder";
    if (st.st_uid != geteuid())
        return "belongs to user " + std::to_string(st.st_uid);
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("may be entered by other users (mode ") + mode + ")";
    }
    return {};
}

// Makes the folder when missing, with the folders above it where `parents` asks (private, as a new cache
// folder is); why it cannot serve, or empty.
std::string MakePrivate(const std::string& dir, bool parents = false)
{
    for (size_t slash = dir.find('/', 1); parents && slash != std::string::npos; slash = dir.find('/', slash + 1))
        if (mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot be made (" + std::error_code(errno, std::generic_category()).message() + ")";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot be made (" + std::error_code(errno, std::generic_category()).message() + ")";
    return PrivacyFault(dir);
}

// Names this machine for a folder in a home that several machines may share: its id, which stays when the
// host is renamed (a running instance and a later start must meet in the same folder), else its host name.
std::string MachineName()
{
    char id[33] = {};
    if (const int fd = ::open("/etc/machine-id", O_RDONLY | O_CLOEXEC); fd >= 0) {
        const ssize_t got = ::read(fd, id, 32);
        ::close(fd);
        if (got == 32 && std::all_of(id, id + 32, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return id;
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

// The folder of the user's cache that stands in for the fallback in the temporary folder, named after the
// machine, as a home folder may serve several. Empty without a home.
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
    return cache + "/glimmerpress-run-" + EscapeObjectName(MachineName());
}

// The shared temporary folder: $TMPDIR where the user names one, else /tmp.
std::string TemporaryRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp");
}

// The folder a process uses, chosen at its first need: every later call names the same place, whatever
// the environment or the machine's name becomes meanwhile. Empty with `problem` saying why when no
// private folder could be had.
struct AChoice {
    std::string dir;
    std::string problem;
};

AChoice Choose()
{
    if (const char* dir = std::getenv("GLIMMERPRESS_RUNTIME_DIR"); dir && *dir)
        return {dir, {}};
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return {std::string(xdg) + "/glimmerpress", {}};
    // The cache's folder exists only where the name in the temporary folder was once taken, and is chosen
    // from then on: anyone may take that name again whenever it is free (after every restart of the
    // machine), and the user's processes, old and new, stay together in a folder that nobody else can take.
    const std::string cached = CacheFallback();
    if (!cached.empty() && PrivacyFault(cached).empty())
        return {cached, {}};
    const std::string shared = TemporaryRoot() + "/glimmerpress-" + std::to_string(geteuid());
    const std::string sharedFault = MakePrivate(shared);
    if (sharedFault.empty())
        return {shared, {}};
    std::string problem = "no private runtime folder can be had: " + shared + " " + sharedFault + ", and ";
    if (cached.empty())
        return {{}, problem + "there is no home folder for one in the cache"};
    const std::string cachedFault = MakePrivate(cached, true);
    if (cachedFault.empty())
        return {cached, {}};
    return {{}, problem + cached + " " + cachedFault};
}

const AChoice& Chosen()
{
    static const AChoice choice = Choose();
    return choice;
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
    const AChoice& chosen = Chosen();
    // Made again where it was chosen when something removed it meanwhile.
    return !chosen.dir.empty() && MakePrivate(chosen.dir).empty() ? chosen.dir : std::string();
}

std::string RuntimeDirectoryProblem()
{
    const AChoice& chosen = Chosen();
    if (chosen.dir.empty())
        return chosen.problem;
    const std::string fault = MakePrivate(chosen.dir);
    return fault.empty() ? fault : "the runtime folder cannot be used: " + chosen.dir + " " + fault;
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
