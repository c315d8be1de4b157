/*
 * Each call below reads the same module-wide state: the installed desktop, a test responder for
 * message boxes and a test metrics source. The test hooks are consulted first, then the desktop,
 * and with neither the call answers at once without blocking. Installing or clearing any of them
 * takes effect on the next call.
 */
#include "platform/win32/gui.h"

#include <cstdio>
#include <utility>

namespace {

// Not owned here; the caller that installs it must clear it before destroying it.
AGuiDesktop* desktop = nullptr;
AMessageBoxResponder responder;
std::function<ADesktopMetrics()> metricsSource;

} // namespace

void SetGuiDesktop(AGuiDesktop* d)
{
    desktop = d;
}

AGuiDesktop* GetGuiDesktop()
{
    return desktop;
}

void SetMessageBoxResponder(AMessageBoxResponder r)
{
    responder = std::move(r);
}

void SetDesktopMetricsSource(std::function<ADesktopMetrics()> source)
{
    metricsSource = std::move(source);
}

// Precedence is metrics source, then desktop, then the default-constructed metrics.
ADesktopMetrics CurrentDesktopMetrics()
{
    if (metricsSource)
        return metricsSource();
    if (desktop)
        return desktop->Metrics();
    return ADesktopMetrics{};
}

int DefaultMessageBoxAnswer(UINT flags)
{
    // Slots hold the box's buttons left to right; a zero slot means the box has no such button, so
    // types not handled below show OK alone.
    int buttons[3] = {IDOK, 0, 0};
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons[1] = IDCANCEL;
        break;
    case MB_YESNO:
        buttons[0] = IDYES;
        buttons[1] = IDNO;
        break;
    case MB_YESNOCANCEL:
        buttons[0] = IDYES;
        buttons[1] = IDNO;
        buttons[2] = IDCANCEL;
        break;
    default:
        break;
    }
    // Example: MB_YESNO|MB_DEFBUTTON2 is 0x104, giving index 1 and IDNO; MB_OK|MB_DEFBUTTON3 gives
    // index 2, whose slot is empty, so index falls back to 0 and IDOK.
    unsigned index = (flags & MB_DEFMASK) >> 8;
    if (index > 2 || buttons[index] == 0)
        index = 0;
    return buttons[index];
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    // Null text or caption becomes empty, so responder, desktop and stderr always get a string.
    std::string t = text ? text : "";
    std::string c = caption ? caption : "";
    if (responder)
        return responder(owner, t, c, flags);
    if (desktop)
        return desktop->MessageBox(owner, t, c, flags);
    // No desktop: never wait for a person; say on stderr what would have been asked.
    std::fprintf(stderr, "message box (%s): %s\n", c.c_str(), t.c_str());
    return DefaultMessageBoxAnswer(flags);
}

BOOL MessageBeep(UINT type)
{
    // Succeeds even without a desktop, where the beep is simply dropped.
    if (desktop)
        desktop->Beep(type);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    ADesktopMetrics m = CurrentDesktopMetrics();
    switch (index) {
    case SM_CXSCREEN:
        return m.screenWidth;
    case SM_CYSCREEN:
        return m.screenHeight;
    default:
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* data, UINT)
{
    // Only the work-area query is answered; every other action fails.
    if (action != SPI_GETWORKAREA || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(data) = CurrentDesktopMetrics().workArea;
    return TRUE;
}

std::uintptr_t SHAppBarMessage(DWORD message, APPBARDATA* data)
{
    if (message != ABM_GETTASKBARPOS || !data || data->cbSize < 36)
        return 0;
    ADesktopMetrics m = CurrentDesktopMetrics();
    if (!m.taskbarKnown)
        return 0;
    data->uEdge = m.taskbarEdge;
    data->rc = m.taskbar;
    return 1;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!rect || !desktop || !desktop->WindowRect(window, *rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags)
{
    if (!desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Resizing comes before moving; if the resize fails, the move is not attempted.
    if (!(flags & SWP_NOSIZE) && !desktop->ResizeWindow(window, cx, cy))
        return FALSE;
    if (!(flags & SWP_NOMOVE) && !desktop->MoveWindow(window, x, y))
        return FALSE;
    return TRUE;
}

HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, std::uintptr_t)
{
    if (!desktop || !file || (command != HH_DISPLAY_TOC && command != HH_DISPLAY_SEARCH && command != HH_DISPLAY_TOPIC))
        return 0;
    return desktop->ShowHelp(caller, file, command);
}
