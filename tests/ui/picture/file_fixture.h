// Picture windows that load and save in a folder of the test's own on drive T:.
#pragma once

#include "painter_fixture.h"

#include "picture/Savegraphics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A folder of the test's own on drive T:, and the window's file operations watched through the boxes
// they show and the messages the main window receives.
struct AFileTest : APainterTest {
    void SetUp() override
    {
        APainterTest::SetUp();
        name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(Folder());
        fs::create_directories(Folder());
    }

    std::string Folder() const { return TestTempDir() + "/" + name_; }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    AFileName Name(const std::string& name) const { return AFileName(("T:\\" + name_ + "\\" + name).c_str()); }

    void Write(const std::string& name, const PMemBitmap& bitmap, TColorMode mode = 1)
    {
        SaveGraphicsFile(Name(name), bitmap, &mode, 100, false);
    }
    static void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    int CaptionMessages() const
    {
        int n = 0;
        for (const AHostMessage& m : host->messages)
            n += m.message == WM_PAINTERCAPTION;
        return n;
    }

    static PMemBitmap Bitmap(int width, int height, std::uint8_t shade = 0x40)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto* p = static_cast<std::uint8_t*>(b->ScanLine(y)) + 4 * x;
                p[0] = static_cast<std::uint8_t>(x * 9 + shade);
                p[1] = static_cast<std::uint8_t>(y * 13);
                p[2] = static_cast<std::uint8_t>((x + y) * 5);
                p[3] = 0;
            }
        return b;
    }

    std::string name_;

    // Puts a picture into a window as loaded from name (an empty name: as pasted); edited adds an undo
    // state, so that the window is modified.
    void Hold(TFormPainter* w, const PMemBitmap& bitmap, std::uint8_t mode, const AFileName& name, bool edited = true)
    {
        w->Manager->FileName = name;
        w->Picture = PImageBuffer(new AImageBuffer(bitmap, mode));
        w->FramePainter->SetPictureZoom(bitmap, dsS0100, false);
        if (edited)
            w->UndoList.push_back(State(8, 8));
        w->UpdateStatus();
    }
    // A picture whose pixels take the given colours (0x00RRGGBB) in turn.
    static PMemBitmap Patterned(int width, int height, const std::vector<std::uint32_t>& colours)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                static_cast<std::uint32_t*>(b->ScanLine(y))[x] = colours[(x + 3 * y) % colours.size()];
        return b;
    }
    // The entries of the test's folder, by name.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Content(const std::string& name) const
    {
        std::ifstream f(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};
