// A printer for tests: its capabilities are set by the test, its jobs and draws are recorded, and its
// calls can be made to fail. Installed as the program's printer for its lifetime.
#pragma once

#include "platform/vcl/qt/printer.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct AFakePrintDraw {
    int x, y, width, height;                     // device rectangle
    int sourceX, sourceY, sourceWidth, sourceHeight;
    int bitmapWidth, bitmapHeight;
    DWORD rop;
    std::uint32_t topLeft, topRight, bottomLeft; // pixels of the bitmap's corners (0x00RRGGBB)
};

struct AFakePrintJob {
    std::string title;
    std::vector<AFakePrintDraw> draws;
    bool ended = false;
    bool aborted = false;
};

class AFakePrinter : public Printers::TPrinter {
public:
    AFakePrinter() { previous_ = Printers::SetPrinter(this); }
    ~AFakePrinter() override { Printers::SetPrinter(previous_); }
    AFakePrinter(const AFakePrinter&) = delete;
    AFakePrinter& operator=(const AFakePrinter&) = delete;

    // A page at a resolution: the printable area of horzRes x vertRes pixels lies offsetX, offsetY from
    // the paper's corner of a paper paperWidth x paperHeight; the printer stretches bitmaps.
    void SetPage(int dpi, int horzRes, int vertRes, int offsetX, int offsetY, int paperWidth, int paperHeight)
    {
        caps[RASTERCAPS] = RC_STRETCHDIB | 0x0001;
        caps[LOGPIXELSX] = dpi;
        caps[LOGPIXELSY] = dpi;
        caps[HORZRES] = horzRes;
        caps[VERTRES] = vertRes;
        caps[HORZSIZE] = dpi > 0 ? static_cast<int>(std::lround(horzRes * 25.4 / dpi)) : 0;
        caps[VERTSIZE] = dpi > 0 ? static_cast<int>(std::lround(vertRes * 25.4 / dpi)) : 0;
        caps[PHYSICALWIDTH] = paperWidth;
        caps[PHYSICALHEIGHT] = paperHeight;
        caps[PHYSICALOFFSETX] = offsetX;
        caps[PHYSICALOFFSETY] = offsetY;
    }

    int GetDeviceCaps(int index) override
    {
        if (failCaps)
            throw Printers::EPrinter();
        auto it = caps.find(index);
        return it == caps.end() ? 0 : it->second;
    }
    void SetTitle(const std::string& t) override
    {
        calls.push_back("title");
        title = t;
    }
    const std::string& Title() const override { return title; }
    void BeginDoc() override
    {
        calls.push_back("begin");
        if (printing)
            throw Printers::EPrinter();
        printing = true;
        jobs.push_back({title, {}, false, false});
    }
    void EndDoc() override
    {
        calls.push_back("end");
        if (!printing)
            throw Printers::EPrinter();
        printing = false;
        jobs.back().ended = true;
    }
    void Abort() override
    {
        calls.push_back("abort");
        if (printing)
            jobs.back().aborted = true;
        printing = false;
    }
    bool Printing() const override { return printing; }
    int StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, const Graphics::TBitmap& bitmap, DWORD rop) override
    {
        calls.push_back("draw");
        auto pixel = [&bitmap](int px, int py) -> std::uint32_t {
            if (px < 0 || py < 0)
                return 0;
            const auto* p = static_cast<const std::uint8_t*>(bitmap.ScanLine(py)) + 4 * px;
            return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        };
        const int w = bitmap.Width(), h = bitmap.Height();
        const bool empty = w < 1 || h < 1;
        AFakePrintDraw draw{x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, w, h, rop,
                            empty ? 0 : pixel(0, 0), empty ? 0 : pixel(w - 1, 0), empty ? 0 : pixel(0, h - 1)};
        if (printing)
            jobs.back().draws.push_back(draw);
        draws.push_back(draw);
        if (onDraw)
            return onDraw(static_cast<int>(draws.size()));
        return printing ? sourceHeight : 0;
    }

    std::map<int, int> caps;
    bool failCaps = false;
    // Decides the result of the n-th draw (from 1); it may throw.
    std::function<int(int n)> onDraw;

    std::string title;
    bool printing = false;
    std::vector<std::string> calls;
    std::vector<AFakePrintJob> jobs;
    std::vector<AFakePrintDraw> draws;

private:
    Printers::TPrinter* previous_ = nullptr;
};

// Scripted printer dialogs: each call is recorded and answered from the fields; a dialog can be made to
// throw as one that cannot be shown.
class AFakePrinterDialogs : public Printers::TPrinterDialogs {
public:
    AFakePrinterDialogs() { previous_ = Printers::SetPrinterDialogs(this); }
    ~AFakePrinterDialogs() override { Printers::SetPrinterDialogs(previous_); }
    AFakePrinterDialogs(const AFakePrinterDialogs&) = delete;
    AFakePrinterDialogs& operator=(const AFakePrinterDialogs&) = delete;

    bool ExecuteSetup(HWND owner) override
    {
        calls.push_back("setup");
        owners.push_back(owner);
        if (failSetup)
            throw Printers::EPrinter();
        return setupAnswer;
    }
    // Chooses the copies, the range (all pages unless set) and the order.
    bool ExecutePrint(HWND owner, int n, Printers::APrintChoice& choice) override
    {
        calls.push_back("print");
        owners.push_back(owner);
        pages.push_back(n);
        if (failPrint)
            throw Printers::EPrinter();
        choice.copies = copies;
        choice.first = first > 0 ? first : 1;
        choice.last = last > 0 ? last : n;
        choice.lastFirst = lastFirst;
        return printAnswer;
    }

    bool setupAnswer = true;
    bool printAnswer = true;
    int copies = 1;
    int first = 0, last = 0; // the range chosen; 0: the first or the last page
    bool lastFirst = false;
    bool failSetup = false;
    bool failPrint = false;
    std::vector<std::string> calls;
    std::vector<HWND> owners;
    std::vector<int> pages; // offered by each print dialog

private:
    Printers::TPrinterDialogs* previous_ = nullptr;
};
