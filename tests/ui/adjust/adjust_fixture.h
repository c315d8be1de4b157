// The surroundings of a colour dialog in tests: a private settings store, an injected screen, scripted
// message boxes and name prompts, and small pictures.
#pragma once

#include "lib/Sjistext.h"
#include "picture/Adib.h"
#include "platform/vcl/qt/inputquery.h"
#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "support/program_temp_dir.h"
#include "ui/main/services/Preference.h"

#include <QApplication>
#include <QLabel>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct AAdjustTest : ::testing::Test {
    void SetUp() override
    {
        static int run = 0;
        const std::string dir = ProgramTempDir("gp-adjust-test") + "/" + std::to_string(run++);
        std::filesystem::create_directories(dir);
        setenv("GLIMMERPRESS_RUNTIME_DIR", (dir + "/run").c_str(), 1);
        setenv("GLIMMERPRESS_REGISTRY", (dir + "/registry").c_str(), 1);
        // The settings key is named after the program's own file, which needs a drive letter.
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir + ";B=" GP_BINARY_DIR ";P=" GP_SHARED_DIR "/data/photos").c_str(), 1);
        w32::ReloadDriveTable();
        SetScreen(1024, 768);
        SetDesktopMetricsSource([this] { return metrics; });
        SetMessageBoxResponder([this](HWND owner, const std::string& text, const std::string&, UINT flags) {
            boxes.push_back({owner, text, flags});
            if (answers.empty())
                return DefaultMessageBoxAnswer(flags);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        SetInputQueryResponder([this](const QString& caption, const QString& prompt, QString& value) {
            prompts.push_back({caption, prompt, value});
            if (names.empty())
                return false;
            value = names.front();
            names.pop_front();
            return true;
        });
        APreference::Instance()->ColorFullDialog = true;
    }
    void TearDown() override
    {
        SetInputQueryResponder(nullptr);
        SetMessageBoxResponder(nullptr);
        SetDesktopMetricsSource(nullptr);
        Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
        APreference::Release();
    }

    void SetScreen(int width, int height)
    {
        metrics.screenWidth = width;
        metrics.screenHeight = height;
        metrics.workArea = RECT{0, 0, width, height - 40};
    }

    // A picture of one colour (bytes blue, green, red), or of the colours given row after row.
    static PMemBitmap Picture(int width, int height, std::uint32_t bgr = 0x808080)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        auto* p = reinterpret_cast<std::uint32_t*>(b->Bits());
        for (int i = 0; i < width * height; ++i)
            p[i] = bgr;
        return b;
    }
    static std::uint32_t Pixel(const PMemBitmap& b, int x, int y)
    {
        return static_cast<const std::uint32_t*>(b->ScanLine(y))[x] & 0xFFFFFF;
    }
    static std::string Sjis(std::u8string_view utf8) { return _TK::SjisFromUtf8(utf8).CStr(); }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    // A UTF-8 literal as a plain string.
    static std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

    struct ABox {
        HWND owner;
        std::string text;
        UINT flags;
    };
    struct APrompt {
        QString caption;
        QString prompt;
        QString offered;
    };

    ADesktopMetrics metrics;
    std::vector<ABox> boxes;
    std::deque<int> answers;
    std::vector<APrompt> prompts;
    std::deque<QString> names;
};
