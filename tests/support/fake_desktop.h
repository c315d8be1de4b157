// A desktop for tests: windows are rectangles in a map, metrics are set by the test, message boxes are
// answered from a queue and recorded.
#pragma once

#include "platform/win32/gui.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

struct AFakeMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

class AFakeDesktop : public AGuiDesktop {
public:
    AFakeDesktop() { SetGuiDesktop(this); }
    ~AFakeDesktop() override { SetGuiDesktop(nullptr); }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override
    {
        boxes.push_back({owner, text, caption, flags});
        if (answers.empty())
            return DefaultMessageBoxAnswer(flags);
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void Beep(UINT type) override { beeps.push_back(type); }
    ADesktopMetrics Metrics() override { return metrics; }
    bool WindowRect(HWND w, RECT& r) override
    {
        auto it = windows.find(w);
        if (it == windows.end())
            return false;
        r = it->second;
        return true;
    }
    bool MoveWindow(HWND w, int x, int y) override
    {
        auto it = windows.find(w);
        if (it == windows.end())
            return false;
        RECT& r = it->second;
        r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        return true;
    }
    bool ResizeWindow(HWND w, int cx, int cy) override
    {
        auto it = windows.find(w);
        if (it == windows.end())
            return false;
        it->second.right = it->second.left + cx;
        it->second.bottom = it->second.top + cy;
        return true;
    }
    HWND ShowHelp(HWND, const std::string& file, UINT command) override
    {
        helpCalls.push_back({file, command});
        return helpWindow;
    }

    ADesktopMetrics metrics;
    std::map<HWND, RECT> windows;
    std::deque<int> answers;
    std::vector<AFakeMessageBox> boxes;
    std::vector<UINT> beeps;
    std::vector<std::pair<std::string, UINT>> helpCalls;
    HWND helpWindow = 0;
};
