/*
 * Keeps a table of this process's registered windows and mirrors each one as a file in the
 * "windows" subfolder of the runtime folder, where every process of the user can read it. Each
 * file holds an EntryHead and the class name. The owning process keeps an exclusive flock on the
 * file through the descriptor stored in its Local. Readers elsewhere take any file they can lock
 * as left by an ended process and delete it. Calls on a handle go first to DispatchLocal;
 * otherwise the handle's file gives the pid whose socket RemoteCall uses. The table and the files
 * are kept in step under tableLock.
 */
#include "platform/win32/window.h"

#include "platform/win32/runtime.h"
#include "platform/win32/windowwire.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An entry file: this header, then the class name. The owning process holds an exclusive flock on the
// file for the window's life; a file that can be locked belongs to a process that has ended.
struct EntryHead {
    // Written and read as raw bytes with pwrite and pread, so every process must share this exact
    // layout.
    std::uint32_t magic;
    std::uint32_t pid;
    std::uint32_t owner;
    std::uint32_t classLength;
    std::uint64_t stamp; // activation time, for the enumeration order
};
constexpr std::uint32_t entryMagic = 0x57504747; // "GGPW"
// RegisterWindow cuts class names to this length with strnlen, and ReadEntryFile rejects larger
// lengths. That bound keeps its stack buffer from overflowing.
constexpr std::uint32_t maxClassLength = 511;

// entryFd is -1 until the first WriteEntry succeeds and then always holds the lock on the current
// file. entryPath is the folder, a slash and the eight hex digits of the handle.
struct Local {
    std::string className;
    HWND owner;
    w32::WindowTarget* target;
    int entryFd;
    std::string entryPath;
    std::uint64_t stamp;
};

// Guards table; every function here that touches table or a Local's descriptor holds it.
std::mutex tableLock;
std::map<HWND, Local> table;

// A process that ends normally takes its entries with it (after a crash readers remove them).
struct EntryCleaner {
    // Only unlinks; the descriptors, and with them the locks, go away when the process exits.
    ~EntryCleaner()
    {
        std::lock_guard<std::mutex> hold(tableLock);
        for (auto& item : table)
            unlink(item.second.entryPath.c_str());
    }
} entryCleaner;

// Runs mkdir on each call and accepts EEXIST; an empty result means there is no runtime folder or
// the subfolder cannot be created.
std::string EntryFolder()
{
    std::string dir = w32::RuntimeDirectory();
    if (dir.empty())
        return {};
    dir += "/windows";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return dir;
}

// Eight upper-case hex digits, so handle 0x1A2B gives "00001A2B". EnumWindows lists only names of
// this exact form.
std::string HandleText(HWND window)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(window));
    return text;
}

// The monotonic clock is system-wide, so stamps written by different processes order against each
// other.
std::uint64_t Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

w32::WindowTarget* LocalTarget(HWND window)
{
    std::lock_guard<std::mutex> hold(tableLock);
    auto it = table.find(window);
    return it == table.end() ? nullptr : it->second.target;
}

EntryHead HeadOf(const Local& local)
{
    return EntryHead{entryMagic, static_cast<std::uint32_t>(getpid()), local.owner,
                     static_cast<std::uint32_t>(local.className.size()), local.stamp};
}

// Writes the window's entry afresh: under a temporary name, locked before it appears (so no reader sees it
// unlocked), then renamed over whatever stands at the entry's name. The new file's descriptor replaces
// the old one in `local`, which releases the old file's lock.
bool WriteEntry(HWND window, Local& local)
{
    // Keeps the trailing slash, so the temporary lands in the same folder and rename stays within
    // one file system.
    const std::string folder = local.entryPath.substr(0, local.entryPath.rfind('/') + 1);
    const std::string temporary = folder + ".new-" + HandleText(window);
    // Without this unlink, the O_EXCL open below would fail on a stale temporary forever.
    unlink(temporary.c_str()); // left by a process that ended while writing this handle's entry
    int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const EntryHead head = HeadOf(local);
    // The lock is taken before the rename, so a reader can never meet the new file unlocked and
    // delete it as stale. The rename then replaces any file at the name in one step.
    bool ok = flock(fd, LOCK_EX) == 0 && write(fd, &head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
              write(fd, local.className.data(), local.className.size()) ==
                  static_cast<ssize_t>(local.className.size()) &&
              rename(temporary.c_str(), local.entryPath.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        close(fd);
        return false;
    }
    // The old file is closed only after the new one stands, so the name is never left without a
    // locked file.
    if (local.entryFd >= 0)
        close(local.entryFd);
    local.entryFd = fd;
    return true;
}

// Whether the file at the entry's name is still the one this process holds and says what it should.
bool EntryIntact(const Local& local)
{
    // Identity is checked first through device and inode, so a file put at the name by someone
    // else fails even if its bytes are right.
    struct stat named {}, held {};
    if (stat(local.entryPath.c_str(), &named) != 0 || fstat(local.entryFd, &held) != 0 ||
        named.st_dev != held.st_dev || named.st_ino != held.st_ino ||
        held.st_size != static_cast<off_t>(sizeof(EntryHead) + local.className.size()))
        return false;
    EntryHead head{};
    std::string cls(local.className.size(), '\0');
    if (pread(local.entryFd, &head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        pread(local.entryFd, cls.data(), cls.size(), sizeof head) != static_cast<ssize_t>(cls.size()))
        return false;
    const EntryHead want = HeadOf(local);
    // The stamp is left out on purpose, because NoteWindowActivated changes it in place.
    return head.magic == want.magic && head.pid == want.pid && head.owner == want.owner &&
           head.classLength == want.classLength && cls == local.className;
}

// A request on a window of this process or of another; false when the window does not exist.
bool Call(w32::wire::Op op, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    w32::wire::Request request{w32::wire::requestMagic, op, window, message, wParam,
                                 static_cast<std::int64_t>(lParam)};
    // Own windows are served directly without a socket round trip; only a miss reads the entry
    // file.
    if (w32::wire::DispatchLocal(request, result))
        return true;
    w32::wire::Entry entry;
    if (!w32::wire::ReadEntry(window, entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return w32::wire::RemoteCall(entry.pid, request, result);
}

} // namespace

namespace w32 {

HWND NewWindowHandle()
{
    return NextSerial();
}

// The socket server is started before a handle is taken. The entry file exists before the window
// enters the table, so a failed write leaves no table row.
HWND RegisterWindow(const char* className, HWND owner, WindowTarget* target)
{
    std::string folder = EntryFolder();
    if (folder.empty() || !className || !target || !wire::EnsureServer())
        return 0;
    HWND window = NextSerial();
    if (window == 0)
        return 0;
    Local local{std::string(className, strnlen(className, maxClassLength)), owner, target, -1,
                folder + "/" + HandleText(window), Now()};
    if (!WriteEntry(window, local))
        return 0;
    std::lock_guard<std::mutex> hold(tableLock);
    table[window] = local;
    return window;
}

void UnregisterWindow(HWND window)
{
    std::lock_guard<std::mutex> hold(tableLock);
    auto it = table.find(window);
    if (it == table.end())
        return;
    // The entry's file is removed and its descriptor closed, which drops the lock; the table row
    // goes last.
    unlink(it->second.entryPath.c_str());
    close(it->second.entryFd);
    table.erase(it);
}

int RepairWindowEntries()
{
    std::lock_guard<std::mutex> hold(tableLock);
    int repaired = 0;
    // Only rewrites that succeed are counted; a window whose rewrite fails stays listed in the
    // table.
    for (auto& [window, local] : table)
        if (!EntryIntact(local) && WriteEntry(window, local))
            ++repaired;
    return repaired;
}

int AskOwnersToRepairWindowEntries(DWORD milliseconds)
{
    const std::string dir = RuntimeDirectory();
    std::vector<std::uint32_t> pids;
    if (DIR* folder = dir.empty() ? nullptr : opendir(dir.c_str())) {
        while (dirent* item = readdir(folder)) {
            const char* name = item->d_name;
            const char* digits = name + 5;
            // Accepts names such as "sock-4321" and gives pid 4321; a bare "sock-" fails the
            // *digits test.
            if (std::strncmp(name, "sock-", 5) == 0 && *digits && std::strspn(digits, "0123456789") == std::strlen(digits))
                pids.push_back(static_cast<std::uint32_t>(std::strtoul(digits, nullptr, 10)));
        }
        closedir(folder);
    }
    int answered = 0;
    const wire::Request request{wire::requestMagic, wire::Op::Repair, 0, 0, 0, 0};
    for (std::uint32_t pid : pids) {
        LRESULT result = 0;
        // Our own pid is skipped; our entries are repaired by calling RepairWindowEntries
        // directly.
        if (pid != static_cast<std::uint32_t>(getpid()) && wire::RemoteCall(pid, request, result, milliseconds))
            ++answered;
    }
    return answered;
}

void NoteWindowActivated(HWND window)
{
    std::lock_guard<std::mutex> hold(tableLock);
    auto it = table.find(window);
    if (it == table.end())
        return;
    std::uint64_t stamp = Now();
    it->second.stamp = stamp;
    // Updates only the stamp field of the held file in place, leaving the lock and the rest
    // untouched.
    if (pwrite(it->second.entryFd, &stamp, sizeof stamp, offsetof(EntryHead, stamp)) != sizeof stamp)
        return; // the order is a courtesy; a failed update leaves the old one
}

namespace wire {

namespace {

bool ReadEntryFile(const std::string& path, Entry& entry, std::uint64_t* stamp)
{
    // O_NOFOLLOW makes a symbolic link placed at the entry's name fail to open instead of being
    // followed.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared lock succeeds only when no exclusive holder is left; it is released again by the
    // close below.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) { // nobody holds it: its process has ended
        unlink(path.c_str());
        close(fd);
        return false;
    }
    EntryHead head{};
    char cls[maxClassLength];
    // classLength is checked against the bound before it sizes the second read into cls.
    bool ok = pread(fd, &head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) && head.magic == entryMagic &&
              head.classLength <= maxClassLength &&
              pread(fd, cls, head.classLength, sizeof head) == static_cast<ssize_t>(head.classLength);
    close(fd);
    if (!ok)
        return false;
    entry.pid = head.pid;
    entry.owner = head.owner;
    entry.className.assign(cls, head.classLength);
    if (stamp)
        *stamp = head.stamp;
    return true;
}

} // namespace

// This process's own table is consulted first, so its windows are found even if their files were
// damaged; handle 0 never matches a file.
bool ReadEntry(HWND window, Entry& entry)
{
    {
        std::lock_guard<std::mutex> hold(tableLock);
        auto it = table.find(window);
        if (it != table.end()) {
            entry.pid = static_cast<std::uint32_t>(getpid());
            entry.owner = it->second.owner;
            entry.className = it->second.className;
            return true;
        }
    }
    std::string folder = EntryFolder();
    return window != 0 && !folder.empty() && ReadEntryFile(folder + "/" + HandleText(window), entry, nullptr);
}

bool DispatchLocal(const Request& request, LRESULT& result)
{
    // Repair carries no window (handle 0), so it is handled before any target lookup.
    if (request.op == Op::Repair) {
        result = RepairWindowEntries();
        return true;
    }
    WindowTarget* target = LocalTarget(request.window);
    if (!target)
        return false;
    switch (request.op) {
    case Op::Send:
        result = target->WindowProc(request.window, request.message, static_cast<WPARAM>(request.wParam),
                                    static_cast<LPARAM>(request.lParam));
        return true;
    case Op::IsIconic:
        result = target->IsMinimized() ? TRUE : FALSE;
        return true;
    case Op::Show:
        result = target->Show(static_cast<int>(request.wParam)) ? TRUE : FALSE;
        return true;
    case Op::Foreground:
        NoteWindowActivated(request.window);
        result = target->BringToFront() ? TRUE : FALSE;
        return true;
    // Post and any other op still count as served, with result 0.
    case Op::Post:
    case Op::Repair:
        break;
    }
    result = 0;
    return true;
}

} // namespace wire
} // namespace w32

BOOL EnumWindows(WNDENUMPROC function, LPARAM data)
{
    std::string folder = EntryFolder();
    if (folder.empty() || !function)
        return FALSE;
    // A repair of our own windows first, so they appear in the listing even if their files were
    // damaged.
    w32::RepairWindowEntries(); // our own windows are listed as we know them, whatever became of their files
    std::vector<std::pair<std::uint64_t, HWND>> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* item = readdir(dir)) {
            const char* name = item->d_name;
            // Skips ".", "..", the ".new-" temporaries and anything else that is not a handle
            // name.
            if (std::strlen(name) != 8 || std::strspn(name, "0123456789ABCDEF") != 8)
                continue;
            w32::wire::Entry entry;
            std::uint64_t stamp = 0;
            if (w32::wire::ReadEntryFile(folder + "/" + name, entry, &stamp))
                found.emplace_back(stamp, static_cast<HWND>(std::strtoul(name, nullptr, 16)));
        }
        closedir(dir);
    }
    // Newest stamp first, with ties broken by the lower handle; stamps 9 and 5 list the window
    // stamped 9 first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& item : found)
        if (!function(item.second, data))
            break;
    // TRUE even when the folder could not be opened and nothing was listed.
    return TRUE;
}

int GetClassNameA(HWND window, LPSTR buffer, int size)
{
    w32::wire::Entry entry;
    if (!buffer || size <= 0 || !w32::wire::ReadEntry(window, entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Cuts to size - 1 bytes: size 4 with class "Frame" copies "Fra" and returns 3.
    size_t count = std::min(entry.className.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, entry.className.data(), count);
    buffer[count] = 0;
    return static_cast<int>(count);
}

HWND GetWindow(HWND window, UINT command)
{
    w32::wire::Entry entry;
    // Only GW_OWNER is answered; every other command returns 0.
    if (command != GW_OWNER || !w32::wire::ReadEntry(window, entry))
        return 0;
    return entry.owner;
}

BOOL IsWindow(HWND window)
{
    w32::wire::Entry entry;
    return w32::wire::ReadEntry(window, entry) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    LRESULT result = 0;
    // TRUE needs both a served call and a nonzero answer, so a missing window reads as not
    // minimised.
    return Call(w32::wire::Op::IsIconic, window, 0, 0, 0, result) && result ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    LRESULT result = 0;
    return Call(w32::wire::Op::Show, window, 0, static_cast<WPARAM>(command), 0, result) && result ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window)
{
    LRESULT result = 0;
    return Call(w32::wire::Op::Foreground, window, 0, 0, 0, result) && result ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A missing window gives 0 with ERROR_INVALID_WINDOW_HANDLE set, the same value a procedure
    // may return, so only the last error tells them apart.
    return Call(w32::wire::Op::Send, window, message, wParam, lParam, result) ? result : 0;
}
