// The single-instance guard: a named mutex on the main window's class name tells whether another
// instance runs; if one does, its first top-level window of that class and that window's owners are
// restored and brought forward, and OnAlreadyRunning lets the start-up code hand its work over.
//
// The instance owns the mutex for its whole run (the mutex's existence alone cannot tell it from starts
// that wait beside it), so of several starts that wait while an instance ends exactly one takes its place;
// it then raises the count of instances, from which the others see that the instance changed.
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

    // True when this process may go on as the only instance: it owns the mutex now. False when another
    // instance holds it: its window was found and activated and OnAlreadyRunning has handed the work over
    // (HandedOver), or that did not succeed in time (told on stderr); two instances never both run. An
    // instance without a findable window is waited for: one starting up registers its window, one whose
    // window entry was damaged rewrites it when asked, and one that ends lets this process run. A hand-over
    // that fails is tried again while there is time, unless the instance has ended meanwhile. The wait,
    // every call on the other instance included, is bounded (SetWaitForWindow); when another start takes
    // the place of the instance that ended meanwhile, the new instance gets a bound of its own from then
    // (it has yet to make its window), all within twice the bound.
    bool IsUnique();

    // Called with the other instance's window; true when the work was handed over. Calls on the other
    // process made from here end by IsUnique's bound. Hands nothing over here.
    virtual bool OnAlreadyRunning(HWND window);

    // After IsUnique gave false: whether OnAlreadyRunning succeeded.
    bool HandedOver() const { return handedOver_; }

    // How long IsUnique may wait for the instance that holds the mutex (10 seconds; for tests).
    static void SetWaitForWindow(int milliseconds);

private:
    AMString className_;
    AMutex mutex_;
    bool handedOver_ = false;
};

} // namespace _TK

// EnumWindows callback: data is a TFindWindowHandleByClassName.
BOOL FindWindowsByClassNameProc(HWND window, LPARAM data);

// The top-level windows of exactly that class (case counts), in enumeration order; only the first
// when firstOnly is set. True when at least one was found.
bool FindWindowsByClassName(const char* className, _TK::_CVec<HWND>& handles, bool firstOnly);
