// Between the window table and the message socket: the requests one process makes of another's
// windows, and how each side reaches the other. Private to platform/win32.
#pragma once

#include "platform/win32/wintypes.h"

#include <cstdint>
#include <string>

namespace w32::wire {

enum class Op : std::uint32_t {
    Send = 1,       // the window procedure with message, wParam, lParam
    IsIconic = 2,
    Show = 3,       // wParam: the SW_ command
    Foreground = 4,
    Post = 5,       // reserved for queued messages
    Repair = 6,     // rewrite the damaged entries of the receiving process's windows (window 0)
};

struct Request {
    std::uint32_t magic;
    Op op;
    std::uint32_t window;
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
};

struct Reply {
    std::uint32_t magic;
    std::uint32_t status; // 0 handled; otherwise a Windows error code
    std::int64_t result;
};

constexpr std::uint32_t requestMagic = 0x52504747; // "GGPR"
constexpr std::uint32_t replyMagic = 0x50504747;   // "GGPP"

// A live window's entry as every process sees it.
struct Entry {
    std::uint32_t pid = 0;
    HWND owner = 0;
    std::string className;
};

// Reads the entry of a window of any process; false when there is none or its process has ended.
bool ReadEntry(HWND window, Entry& entry);

// Handles a request for a window of this process; false (ERROR_INVALID_WINDOW_HANDLE) when the window
// is not ours.
bool DispatchLocal(const Request& request, LRESULT& result);

// Sends a request to the process that owns the window and waits for its reply, at most the milliseconds
// (0: the send time-out).
bool RemoteCall(std::uint32_t pid, const Request& request, LRESULT& result, DWORD milliseconds = 0);

// Opens this process's message socket (once).
bool EnsureServer();

// The socket path of a process.
std::string SocketPath(std::uint32_t pid);

} // namespace w32::wire
