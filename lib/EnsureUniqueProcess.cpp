#include "lib/EnsureUniqueProcess.h"

#include "lib/InstanceCount.h"
#include "platform/win32/message.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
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

// How long a start waits for the instance whose mutex it found, how often it looks, how often it asks
// the running processes to repair their window entries, and how long each may take.
int waitForWindowMs = 10000;
constexpr int kLookEveryMs = 50;
constexpr int kRepairEveryMs = 1000;
constexpr DWORD kRepairAnswerMs = 1000;

// From the outermost owner down to the window, which comes to the front last.
void BringForward(HWND found)
{
    _CStk<HWND> windows;
    for (HWND window = found; window != 0; window = GetWindow(window, GW_OWNER))
        windows.Push(window);
    while (!windows.Empty()) {
        HWND window = windows.Top();
        windows.Pop();
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
}

} // namespace

void AEnsureUniqueProcess::SetWaitForWindow(int milliseconds)
{
    waitForWindowMs = milliseconds;
}

AEnsureUniqueProcess::AEnsureUniqueProcess(const char* className)
    : className_(className), mutex_(AMString(className))
{
}

bool AEnsureUniqueProcess::OnAlreadyRunning(HWND)
{
    return true;
}

bool AEnsureUniqueProcess::IsUnique()
{
    handedOver_ = false;
    const auto wait = std::chrono::milliseconds(waitForWindowMs);
    const auto latest = Clock::now() + 2 * wait;
    auto deadline = Clock::now() + wait;
    // A stopped or busy instance answers nothing: no call on it may outlast the wait.
    std::optional<w32::SendDeadline> bound(std::in_place, static_cast<DWORD>(waitForWindowMs));
    AInstanceCount instances(className_ + "Instances");
    uint32_t instance = instances.Read();
    auto nextRepair = Clock::now();
    for (;;) {
        // Nobody owns the mutex: there is no instance (any more), and this process is it now.
        if (mutex_.TryLock(0)) {
            instances.Raise();
            return true;
        }
        _CVec<HWND> found;
        if (FindWindowsByClassName(className_.CStr(), found, true)) {
            BringForward(found[0]);
            if (OnAlreadyRunning(found[0])) {
                handedOver_ = true;
                return false;
            }
        } else if (Clock::now() >= nextRepair) {
            w32::AskOwnersToRepairWindowEntries(kRepairAnswerMs);
            nextRepair = Clock::now() + std::chrono::milliseconds(kRepairEveryMs);
        }
        // The instance waited for has ended and another start has taken its place: the new one is only
        // starting up, and what was left of the wait may be too little for it to make its window.
        if (const uint32_t now = instances.Read(); now != instance) {
            instance = now;
            deadline = std::min(Clock::now() + wait, latest);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            bound.emplace(static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        }
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "glimmerpress: another instance is running but cannot be reached; "
                                 "this start ends\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
    }
}

} // namespace _TK
