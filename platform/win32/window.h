// Top-level windows as the layer knows them, in every process of the user.
//
// The GUI layer registers each of its top-level windows with RegisterWindow: class name, owner and a
// WindowTarget to call. The window gets a 32-bit handle unique in the user's session and an entry in the
// runtime folder, so that every process of the user sees it in EnumWindows, GetClassNameA and
// GetWindow(GW_OWNER). Calls on a window of this process go straight to its target; calls on a window of
// another process travel over that process's message socket and are served on its GUI thread
// (platform/win32/message.h). An entry whose process has ended is skipped and removed; one that is damaged
// while its process lives is skipped until that process rewrites it (RepairWindowEntries).
//
// Every call here is made on the GUI thread.
#pragma once

#include "platform/win32/wintypes.h"

#include <cstdint>

constexpr UINT GW_OWNER = 4;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

namespace w32 {

// What the layer needs of one of our top-level windows.
class WindowTarget {
public:
    virtual ~WindowTarget() = default;
    // The window's message procedure: every message sent to the window, from this process or another.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Whether the window is minimised (IsIconic).
    virtual bool IsMinimized() { return false; }
    // ShowWindow with one of the SW_ commands; returns whether the window was visible before.
    virtual bool Show(int command) { (void)command; return false; }
    // Raises and activates the window (SetForegroundWindow).
    virtual bool BringToFront() { return true; }
};

// Registers a top-level window of this process and returns its new handle (0 on failure, for example
// when the runtime folder cannot be used). The class name is kept as given (at most 511 bytes). The
// first registration opens this process's message socket. The target must live until UnregisterWindow.
HWND RegisterWindow(const char* className, HWND owner, WindowTarget* target);

// Removes a window of this process from the table and from the listing of every process.
void UnregisterWindow(HWND window);

// A fresh handle from the same numbering, for windows that are not registered (child windows).
HWND NewWindowHandle();

// Rewrites every entry of this process's windows that no longer says what it should (emptied, overwritten,
// removed or replaced by another file); returns how many were rewritten. EnumWindows does it first.
int RepairWindowEntries();

// Asks every other process that serves a message socket in the runtime folder to repair its windows'
// entries, waiting at most the milliseconds for each; returns how many answered.
int AskOwnersToRepairWindowEntries(DWORD milliseconds);

// Moves the window to the front of the enumeration order (call it when the window is activated).
void NoteWindowActivated(HWND window);

} // namespace w32

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM data);

// Calls the function for every registered top-level window of the user, the most recently activated
// first, until it returns FALSE.
BOOL EnumWindows(WNDENUMPROC function, LPARAM data);

// Copies the window's class name (cut to size - 1 bytes) with a terminating zero; returns the bytes
// copied, 0 when the window does not exist.
int GetClassNameA(HWND window, LPSTR buffer, int size);

// GW_OWNER: the window's owner, 0 when it has none or does not exist.
HWND GetWindow(HWND window, UINT command);

BOOL IsWindow(HWND window);
BOOL IsIconic(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL SetForegroundWindow(HWND window);
