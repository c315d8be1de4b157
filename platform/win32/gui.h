// The window-system calls of the platform layer that need a desktop: message boxes, beeps, screen and
// work-area metrics, the task bar, window rectangles and the help viewer. Each forwards to the desktop
// installed with SetGuiDesktop (the Qt one in platform/vcl/qt, fakes in tests). Without one nothing
// blocks: a message box answers its default button, metrics describe a 1024 x 768 screen.
#pragma once

#include "platform/win32/wintypes.h"

#include <functional>
#include <string>

// Message box flags and answers.
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_RETRYCANCEL = 0x05;
constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr UINT SPI_GETWORKAREA = 48;
constexpr UINT SPI_SETWORKAREA = 47;

constexpr DWORD ABM_GETTASKBARPOS = 5;
constexpr UINT ABE_LEFT = 0;
constexpr UINT ABE_TOP = 1;
constexpr UINT ABE_RIGHT = 2;
constexpr UINT ABE_BOTTOM = 3;

struct APPBARDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;

constexpr UINT HH_DISPLAY_TOPIC = 0;
constexpr UINT HH_DISPLAY_TOC = 1;
constexpr UINT HH_DISPLAY_SEARCH = 3;

struct HH_FTS_QUERY {
    int cbStruct;
    BOOL fUniCodeStrings;
    LPCSTR pszSearchQuery;
    LONG iProximity;
    BOOL fStemmedSearch;
    BOOL fTitleOnly;
    BOOL fExecute;
    LPCSTR pszWindow;
};

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
BOOL MessageBeep(UINT type);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni);
std::uintptr_t SHAppBarMessage(DWORD message, APPBARDATA* data);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, std::uintptr_t data);

// The answer a message box gives when nobody is asked: its default button.
int DefaultMessageBoxAnswer(UINT flags);

// The desktop as the layer sees it: screen size, work area and the task bar beside it.
struct ADesktopMetrics {
    int screenWidth = 1024;
    int screenHeight = 768;
    RECT workArea{0, 0, 1024, 768};
    bool taskbarKnown = true; // false: the task-bar query fails
    UINT taskbarEdge = ABE_BOTTOM;
    RECT taskbar{0, 768, 1024, 768};
};

// What a desktop implementation provides. Window rectangles are outer (frame) geometry.
class AGuiDesktop {
public:
    virtual ~AGuiDesktop() = default;
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) = 0;
    virtual void Beep(UINT type) = 0;
    virtual ADesktopMetrics Metrics() = 0;
    virtual bool WindowRect(HWND window, RECT& rect) = 0;
    virtual bool MoveWindow(HWND window, int x, int y) = 0;
    virtual bool ResizeWindow(HWND window, int width, int height) = 0;
    virtual HWND ShowHelp(HWND caller, const std::string& file, UINT command) = 0;
};

// Installs the desktop (nullptr: none). The caller keeps ownership.
void SetGuiDesktop(AGuiDesktop* desktop);
AGuiDesktop* GetGuiDesktop();

// Tests answer message boxes through a responder, which takes precedence over the desktop. Text and
// caption are the Shift-JIS bytes as passed. An empty function removes the responder.
using AMessageBoxResponder = std::function<int(HWND owner, const std::string& text, const std::string& caption,
                                               UINT flags)>;
void SetMessageBoxResponder(AMessageBoxResponder responder);

// Tests may replace the desktop metrics (screen, work area, task bar) without a desktop; an empty
// function returns to the desktop's own.
void SetDesktopMetricsSource(std::function<ADesktopMetrics()> source);
ADesktopMetrics CurrentDesktopMetrics();
