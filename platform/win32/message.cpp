#include "platform/win32/message.h"

#include "platform/win32/fd.h"
#include "platform/win32/runtime.h"
#include "platform/win32/windowwire.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// After a time-out, sends to the same window wait only this long until it answers again, so that a
// hung receiver costs one full time-out, not one per message.
constexpr DWORD hungTimeout = 1000;

std::atomic<DWORD> sendTimeout{30000};

// The steady clock's time (in its ticks) by which this thread's calls on other processes must end.
constexpr std::int64_t noDeadline = INT64_MAX;
thread_local std::int64_t threadDeadline = noDeadline;

// The milliseconds left until this thread's deadline; the largest count when it has none.
DWORD DeadlineLeft()
{
    if (threadDeadline == noDeadline)
        return ~DWORD(0);
    const auto left = Clock::time_point(Clock::duration(threadDeadline)) - Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    return ms <= 0 ? 0 : static_cast<DWORD>(std::min<std::int64_t>(ms, ~DWORD(0) - 1));
}

std::mutex serverLock;
int serverFd = -1;
std::string serverPath;
std::thread::id serverThread;

struct SocketCleaner {
    ~SocketCleaner()
    {
        if (serverFd >= 0)
            unlink(serverPath.c_str());
    }
} socketCleaner;

std::mutex hungLock;
std::set<HWND> hungWindows;

// The address of a socket of the runtime folder. A socket's path must fit in sun_path (107 bytes), which a
// folder in a long home does not leave room for: its socket is then reached through a descriptor of the
// folder, held while the address is in use, as /proc/self/fd/<n>/<name>, a name that always fits.
class ASocketAddress {
public:
    explicit ASocketAddress(const std::string& path)
    {
        address_.sun_family = AF_UNIX;
        const size_t slash = path.rfind('/');
        if (path.empty() || slash == std::string::npos)
            return;
        if (path.size() < sizeof address_.sun_path) {
            valid_ = Fill(path);
            return;
        }
        folder_ = w32::AFd(open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder_)
            valid_ = Fill("/proc/self/fd/" + std::to_string(folder_.Get()) + path.substr(slash));
    }
    bool Valid() const { return valid_; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t Size() const { return sizeof address_; }

private:
    bool Fill(const std::string& path)
    {
        if (path.size() >= sizeof address_.sun_path)
            return false;
        std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    sockaddr_un address_{};
    w32::AFd folder_;
    bool valid_ = false;
};

int RemainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Only processes of our own user may ask our windows anything.
bool PeerIsUs(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

void ServeConnection(int fd)
{
    timeval limit{1, 0}; // a request is written at once after connecting; a silent peer is dropped
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    w32::wire::Request request{};
    if (!PeerIsUs(fd) || recv(fd, &request, sizeof request, MSG_WAITALL) != static_cast<ssize_t>(sizeof request) ||
        request.magic != w32::wire::requestMagic) {
        close(fd);
        return;
    }
    w32::wire::Reply reply{w32::wire::replyMagic, 0, 0};
    LRESULT result = 0;
    if (w32::wire::DispatchLocal(request, result))
        reply.result = result;
    else
        reply.status = ERROR_INVALID_WINDOW_HANDLE;
    send(fd, &reply, sizeof reply, MSG_NOSIGNAL); // a sender that gave up has closed its end
    close(fd);
}

// Connects without blocking on a full backlog for longer than the deadline.
int Connect(const std::string& path, Clock::time_point deadline)
{
    const ASocketAddress address(path);
    if (!address.Valid())
        return -1;
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        if (connect(fd, address.Get(), address.Size()) == 0)
            return fd;
        int error = errno;
        close(fd);
        if (error != EAGAIN || RemainingMs(deadline) == 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void MarkHung(HWND window, bool hung)
{
    std::lock_guard<std::mutex> hold(hungLock);
    if (hung)
        hungWindows.insert(window);
    else
        hungWindows.erase(window);
}

bool IsMarkedHung(HWND window)
{
    std::lock_guard<std::mutex> hold(hungLock);
    return hungWindows.count(window) != 0;
}

} // namespace

namespace w32 {

bool OpenMessageSocket()
{
    return wire::EnsureServer();
}

int MessageSocket()
{
    std::lock_guard<std::mutex> hold(serverLock);
    return serverFd;
}

int ServeMessages()
{
    int listener = MessageSocket();
    int served = 0;
    while (listener >= 0) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break; // nothing more waiting
        }
        ServeConnection(fd);
        ++served;
    }
    return served;
}

bool PumpMessages(int milliseconds, const std::function<bool()>& done)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        int left = RemainingMs(deadline);
        if (left == 0)
            return false;
        pollfd watch{MessageSocket(), POLLIN, 0};
        if (watch.fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 10)));
            continue;
        }
        if (poll(&watch, 1, std::min(left, 100)) > 0)
            ServeMessages();
    }
    return true;
}

void SetSendTimeout(DWORD milliseconds)
{
    sendTimeout = milliseconds;
}

DWORD SendTimeout()
{
    return sendTimeout;
}

SendDeadline::SendDeadline(DWORD milliseconds) : previous_(threadDeadline)
{
    const auto end = (Clock::now() + std::chrono::milliseconds(milliseconds)).time_since_epoch().count();
    threadDeadline = std::min<std::int64_t>(previous_, end);
}

SendDeadline::~SendDeadline()
{
    threadDeadline = previous_;
}

DWORD SendTimeLeft()
{
    return std::min<DWORD>(SendTimeout(), DeadlineLeft());
}

namespace wire {

std::string SocketPath(std::uint32_t pid)
{
    std::string dir = RuntimeDirectory();
    return dir.empty() ? dir : dir + "/sock-" + std::to_string(pid);
}

bool EnsureServer()
{
    std::lock_guard<std::mutex> hold(serverLock);
    if (serverFd >= 0)
        return true;
    std::string path = SocketPath(static_cast<std::uint32_t>(getpid()));
    const ASocketAddress address(path);
    if (!address.Valid())
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    unlink(path.c_str()); // left by an ended process that had our pid
    if (bind(fd, address.Get(), address.Size()) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return false;
    }
    serverFd = fd;
    serverPath = std::move(path);
    serverThread = std::this_thread::get_id();
    return true;
}

bool RemoteCall(std::uint32_t pid, const Request& request, LRESULT& result, DWORD milliseconds)
{
    HWND window = request.window;
    const DWORD limit = milliseconds ? std::min(milliseconds, DeadlineLeft()) : SendTimeLeft();
    if (limit == 0) { // the thread's time is up: nothing reaches the other process
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    DWORD timeout = IsMarkedHung(window) ? std::min<DWORD>(hungTimeout, limit) : limit;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
    int fd = Connect(SocketPath(pid), deadline);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    bool sent = send(fd, &request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request);
    Reply reply{};
    size_t got = 0;
    bool timedOut = false;
    while (sent && got < sizeof reply) {
        int left = RemainingMs(deadline);
        if (left == 0) {
            timedOut = true;
            break;
        }
        pollfd watch[2] = {{fd, POLLIN, 0}, {-1, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> hold(serverLock);
            if (serverThread == std::this_thread::get_id())
                watch[1].fd = serverFd; // answer what others send us while we wait
        }
        if (poll(watch, 2, left) < 0 && errno != EINTR)
            break;
        if (watch[1].revents & POLLIN)
            ServeMessages();
        if (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = recv(fd, reinterpret_cast<char*>(&reply) + got, sizeof reply - got, 0);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                break; // the receiver ended or dropped us
            if (n > 0)
                got += static_cast<size_t>(n);
        }
    }
    close(fd);
    MarkHung(window, timedOut);
    if (timedOut) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    if (got != sizeof reply || reply.magic != replyMagic || reply.status != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    result = static_cast<LRESULT>(reply.result);
    return true;
}

} // namespace wire
} // namespace w32
