// The Qt desktop behind the layer's window-system calls (message boxes, beeps, metrics, window
// rectangles, help). The program installs one at start with InstallQtDesktop.
#pragma once

#include "platform/win32/gui.h"

class AQtDesktop : public AGuiDesktop {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
    void Beep(UINT type) override;
    ADesktopMetrics Metrics() override;
    bool WindowRect(HWND window, RECT& rect) override;
    bool MoveWindow(HWND window, int x, int y) override;
    bool ResizeWindow(HWND window, int width, int height) override;
    HWND ShowHelp(HWND caller, const std::string& file, UINT command) override;
};

// Installs the program-wide Qt desktop (needs a QApplication); the message boxes' icons are loaded a
// moment later, once the start is over.
void InstallQtDesktop();

// The desktop metrics of Qt's primary screen: the work area is its available geometry (with the strip
// that the program's own bar reserves counted in, x11/strut.h) and the task bar the widest strip between
// the two (a zero-thickness bar at the bottom when there is none).
ADesktopMetrics QtScreenMetrics();
