// The single-instance guard: a named mutex on the main window's class name tells whether another
// instance runs; if one does, its first top-level window of that class and that window's owners are
// restored and brought forward, and OnAlreadyRunning lets the start-up code hand its work over.
#pragma once

#include "lib/Containers.h"
#include "lib/Mstring.h"
#include "lib/Mutex.h"
#include "platform/win32/window.h"

namespace _TK {

namespace SpaceSlaveFindWindow {

// The state of one window search.
struct TFindWindowHandleByClassName {
    const char* className;
    _CVec<HWND> handles;
    bool firstOnly;
};

} // namespace SpaceSlaveFindWindow

class AEnsureUniqueProcess {
public:
    explicit AEnsureUniqueProcess(const char* className);
    // Not virtual: the guard is never deleted through its base.
    ~AEnsureUniqueProcess() = default;

    // True when this process may go on as the only instance; false when another instance was found
    // and activated (and OnAlreadyRunning has run), or when one holds the mutex but its window cannot be
    // found (told on stderr): two instances never both run. An instance that holds the mutex without a
    // window is waited for: one starting up registers its window, one whose window entry was damaged
    // rewrites it when asked, and one that ends lets this process run.
    bool IsUnique();

    // Called with the other instance's window before IsUnique returns false; does nothing here.
    virtual void OnAlreadyRunning(HWND window);

    // How long IsUnique waits for the window of an instance that holds the mutex (10 seconds; for tests).
    static void SetWaitForWindow(int milliseconds);

private:
    enum class TSearch { found, gone, unreachable };
    TSearch FindRunningWindow(_CVec<HWND>& found);

    AMString className_;
    AMutex mutex_;
};

} // namespace _TK

// EnumWindows callback: data is a TFindWindowHandleByClassName.
BOOL FindWindowsByClassNameProc(HWND window, LPARAM data);

// The top-level windows of exactly that class (case counts), in enumeration order; only the first
// when firstOnly is set. True when at least one was found.
bool FindWindowsByClassName(const char* className, _TK::_CVec<HWND>& handles, bool firstOnly);
