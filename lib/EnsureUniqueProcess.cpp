#include "lib/EnsureUniqueProcess.h"

#include <cstring>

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

AEnsureUniqueProcess::AEnsureUniqueProcess(const char* className)
    : className_(className), mutex_(AMString(className))
{
}

void AEnsureUniqueProcess::OnAlreadyRunning(HWND)
{
}

bool AEnsureUniqueProcess::IsUnique()
{
    if (!mutex_.Existed())
        return true;
    _CVec<HWND> found;
    if (!FindWindowsByClassName(className_.CStr(), found, true))
        return true;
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
