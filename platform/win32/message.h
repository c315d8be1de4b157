// Sent messages, within this process and between processes of the user.
//
// SendMessageA to a window of this process calls its procedure directly. To a window of another
// process it connects to that process's message socket in the runtime folder, sends the message and
// blocks until the reply, serving the messages that reach this thread's own socket meanwhile (so two
// processes that send to each other do not lock up). A receiver that does not answer within the send
// time-out gives 0 with ERROR_TIMEOUT; later sends to the same window then wait only briefly until it
// answers again. Only the numbers of a message travel: pointers in wParam or lParam mean nothing there.
//
// Seam for the GUI loop: every process that registers windows (window.h) listens on its message
// socket. The GUI layer watches MessageSocket() for reading (a socket notifier on its event loop) and
// calls ServeMessages() when it is readable; each request is then handled on the GUI thread by the
// window's procedure, and the sender is answered with its result. PumpMessages is a plain loop that
// does the same for test programs without an event loop. On the Qt side, after OpenMessageSocket():
//     auto* notifier = new QSocketNotifier(w32::MessageSocket(), QSocketNotifier::Read, app);
//     QObject::connect(notifier, &QSocketNotifier::activated, [] { w32::ServeMessages(); });
//
// Queued messages (PostMessageA) belong to the GUI layer's event loop; across processes they would
// travel as a request of their own kind that the receiver queues instead of handling at once.
#pragma once

#include "platform/win32/wintypes.h"

#include <cstdint>
#include <functional>

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace w32 {

// Opens this process's message socket (the first RegisterWindow does it too) on the calling thread,
// which becomes the thread that serves it. False when the runtime folder cannot be used.
bool OpenMessageSocket();

// The listening socket to watch for reading; -1 until the socket is open.
int MessageSocket();

// Serves every request waiting on the message socket, each on the calling thread. Returns the number
// served. It may be entered again from inside a window procedure (a nested event loop).
int ServeMessages();

// Serves requests until done() is true or the milliseconds have passed; returns done().
bool PumpMessages(int milliseconds, const std::function<bool()>& done);

// How long SendMessageA waits for another process to answer (30 seconds unless changed).
void SetSendTimeout(DWORD milliseconds);
DWORD SendTimeout();

// While it lives, every call this thread makes on another process's windows (SendMessageA, IsIconic,
// ShowWindow, SetForegroundWindow, the repair request) ends by the deadline: a start that must give up
// in time when the other process does not answer. Once the time is up, such calls fail at once
// (ERROR_TIMEOUT) without reaching the other process. Nested deadlines keep the earlier one.
class SendDeadline {
public:
    explicit SendDeadline(DWORD milliseconds);
    ~SendDeadline();
    SendDeadline(const SendDeadline&) = delete;
    SendDeadline& operator=(const SendDeadline&) = delete;

private:
    std::int64_t previous_;
};

// The milliseconds a call of this thread on another process's window may wait now: the send time-out,
// cut to what is left of the thread's deadline.
DWORD SendTimeLeft();

} // namespace w32
