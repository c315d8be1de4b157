// A picture window's surroundings in tests: a fake main window that records the messages it receives,
// an injected work area, scripted message boxes and a private settings store.
#pragma once

#include "picture/Imagebuffer.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/input.h"
#include "platform/vcl/qt/runtime_env.h"
#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "support/dropped_files.h"
#include "support/scripted_boxes.h"
#include "support/sjis.h"
#include "support/test_data.h"
#include "ui/services/Preference.h"
#include "ui/picture/PainterForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct AHostMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TFakeHost : public Vcl::TForm, public APainterHost {
public:
    TFakeHost() : TForm(nullptr, "TFakeHost") {}
    HWND PainterHostHandle() const override { return Handle(); }
    int PainterHostHeight() const override
    {
        if (heightFailure)
            heightFailure();
        return barHeight;
    }
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({message, wParam, lParam});
        if (message == WM_DROPFILES) {
            for (std::string& name : TakeDroppedFiles(wParam))
                dropped.push_back(std::move(name));
            return 0x55;
        }
        return 0;
    }

    int barHeight = 60;
    std::function<void()> heightFailure; // throws, to make the window's layout fail
    std::vector<AHostMessage> messages;
    std::vector<std::string> dropped;
};

// The answers of the boxes the test queues come first; then every box answers 1 (OK).
struct APainterTest : ::testing::Test, AScriptedBoxes {
    void SetUp() override
    {
        const std::string& dir = TestTempDir();
        setenv("GLIMMERPRESS_REGISTRY", (dir + "/registry").c_str(), 1);
        // The settings key comes from the program's own file, which needs a drive letter.
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir + ";B=" GP_BINARY_DIR ";P=" + fixture::Photos()).c_str(), 1);
        w32::ReloadDriveTable();
        SetDesktopMetricsSource([this] { return metrics; });
        AnswerBoxes([](UINT) { return IDOK; });
        TMemoryMode = 0;
        APreference* p = APreference::Instance();
        p->UndoBuffer = 5;
        p->UndoInfinite = false;
        p->BgColor = 0x808080;
        host = new TFakeHost;
    }
    void TearDown() override
    {
        for (QPointer<TFormPainter>& w : windows)
            delete w.data();
        delete host;
        QCoreApplication::processEvents();
        SetMessageBoxResponder(nullptr);
        SetDesktopMetricsSource(nullptr);
        Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    }

    TFormPainter* NewWindow()
    {
        auto* w = new TFormPainter(nullptr, host);
        windows.push_back(w);
        QCoreApplication::processEvents();
        return w;
    }

    // A window holding a picture loaded from T:\a.bmp, shown at 100 %.
    TFormPainter* Window(PImageBuffer picture)
    {
        TFormPainter* w = NewWindow();
        w->Manager->FileName = AFileName("T:\\a.bmp");
        w->Picture = picture;
        w->FramePainter->SetPictureZoom(picture->GetBitmap(), dsS0100, false);
        w->UpdateStatus();
        return w;
    }

    // A picture whose pixels differ from their neighbours and from each other's turns: blue = x * 7,
    // green = y * 5, red = x * y; a grey one (mode 3) has all three x * 7.
    static PImageBuffer Pattern(int width, int height, std::uint8_t mode = 1)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        const bool grey = mode == 3;
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<std::uint8_t*>(b->ScanLine(y));
            for (int x = 0; x < width; ++x) {
                row[4 * x] = static_cast<std::uint8_t>(x * 7);
                row[4 * x + 1] = static_cast<std::uint8_t>(grey ? x * 7 : y * 5);
                row[4 * x + 2] = static_cast<std::uint8_t>(grey ? x * 7 : x * y);
                row[4 * x + 3] = 0;
            }
        }
        return PImageBuffer(new AImageBuffer(b, mode));
    }

    static PImageBuffer State(int width, int height, std::uint8_t mode = 1, std::uint8_t fill = 0)
    {
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        std::memset(b->Bits(), fill, b->ByteSize());
        return PImageBuffer(new AImageBuffer(b, mode));
    }

    ADesktopMetrics metrics = [] {
        ADesktopMetrics m;
        m.workArea = RECT{10, 20, 1010, 760};
        return m;
    }();
    TFakeHost* host = nullptr;
    std::vector<QPointer<TFormPainter>> windows;
};

// The same size and the same bytes, spare bytes included.
inline bool SamePixels(const Graphics::TBitmap& a, const Graphics::TBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && std::memcmp(a.Bits(), b.Bits(), a.ByteSize()) == 0;
}
inline bool SamePixels(const PMemBitmap& a, const PMemBitmap& b)
{
    return SamePixels(*a, *b);
}

// Runs action on the next visible top-level window of type T, looking for it while the event loop runs
// (inside modal loops started after this call). When none shows within a few seconds the test fails and
// the modal forms shown are cancelled, so that nothing waits for ever.
template <class T, class F>
void WhenShown(F action, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [action, triesLeft] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) {
                action(t);
                return;
            }
        if (triesLeft > 0)
            return WhenShown<T>(action, triesLeft - 1);
        ADD_FAILURE() << "no window of the expected type is shown";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<Vcl::TForm*>(w); form && form->Modal())
                form->SetModalResult(Vcl::mrCancel);
    });
}
