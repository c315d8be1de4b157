#include "lib/EnsureUniqueProcess.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

BOOL FindWindowsByClassNameProc(HWND window, LPARAM data)
{
    auto* state = reinterpret_cast<_TK::SpaceSlaveFindWindow::TFindWindowHandleByClassName*>(data);
    char name[511];
    if (GetClassNameA(window, name, sizeof name) == 0 || std::strcmp(name, state->className) != 0)
        return TRUE;
    state->handles.push_back(window);
    return state->firstOnly ? FALSE : TRUE;
}

bool FindWindowsByClassName(const char* className, _TK::_CVec<HWND>& handles, bool firstOnly)
{
    _TK::SpaceSlaveFindWindow::TFindWindowHandleByClassName state{className, {}, firstOnly};
    EnumWindows(FindWindowsByClassNameProc, reinterpret_cast<LPARAM>(&state));
    handles = state.handles;
    return !handles.empty();
}

namespace _TK {

namespace {

using Clock = std::chrono::steady_clock;

// How long a start waits for the window of an instance whose mutex it found, how often it looks, how
// often it asks the running processes to repair their window entries, and how long each may take.
int waitForWindowMs = 10000;
constexpr int kLookEveryMs = 50;
constexpr int kRepairEveryMs = 1000;
constexpr DWORD kRepairAnswerMs = 1000;

} // namespace

void AEnsureUniqueProcess::SetWaitForWindow(int milliseconds)
{
    waitForWindowMs = milliseconds;
}

AEnsureUniqueProcess::AEnsureUniqueProcess(const char* className)
    : className_(className), mutex_(AMString(className))
{
}

void AEnsureUniqueProcess::OnAlreadyRunning(HWND)
{
}

AEnsureUniqueProcess::TSearch AEnsureUniqueProcess::FindRunningWindow(_CVec<HWND>& found)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitForWindowMs);
    auto nextRepair = Clock::now();
    for (;;) {
        if (FindWindowsByClassName(className_.CStr(), found, true))
            return TSearch::found;
        if (!mutex_.HeldElsewhere())
            return TSearch::gone;
        const auto now = Clock::now();
        if (now >= deadline)
            return TSearch::unreachable;
        if (now >= nextRepair) {
            w32::AskOwnersToRepairWindowEntries(kRepairAnswerMs);
            nextRepair = Clock::now() + std::chrono::milliseconds(kRepairEveryMs);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
    }
}

bool AEnsureUniqueProcess::IsUnique()
{
    if (!mutex_.Existed())
        return true;
    _CVec<HWND> found;
    switch (FindRunningWindow(found)) {
    case TSearch::found:
        break;
    case TSearch::gone:
        return true;
    case TSearch::unreachable:
        std::fprintf(stderr, "glimmerpress: another instance is running but its window cannot be reached; "
                             "this start ends\n");
        return false;
    }
    // From the outermost owner down to the found window, which comes to the front last.
    _CStk<HWND> windows;
    for (HWND window = found[0]; window != 0; window = GetWindow(window, GW_OWNER))
        windows.Push(window);
    while (!windows.Empty()) {
        HWND window = windows.Top();
        windows.Pop();
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
    OnAlreadyRunning(found[0]);
    return false;
}

} // namespace _TK
