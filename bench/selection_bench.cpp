// A selection step in a picture window against a full repaint of its view: a 4000 x 3000 picture at full
// size in a 1900 x 1000 view, the selection inside the view, its right edge moved by Shift+Right and back
// by Shift+Left. Each iteration ends with the window's pending paints (the status bar's) done. Runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "bench/support/painter_host.h"
#include "bench/support/store.h"
#include "platform/win32/startup.h"
#include "ui/picture/PainterForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int PictureWidth = 4000, PictureHeight = 3000;
constexpr int ViewWidth = 1900, ViewHeight = 1000;

bench::ABenchHost* host = nullptr;

PImageBuffer Picture()
{
    PMemBitmap b = CreateMemBitmap();
    b->SetSize(PictureWidth, PictureHeight);
    for (int y = 0; y < PictureHeight; ++y) {
        auto* row = static_cast<std::uint32_t*>(b->ScanLine(y));
        for (int x = 0; x < PictureWidth; ++x)
            row[x] = static_cast<std::uint32_t>((x * 7) & 0xFF) | static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 | 0x400000u;
    }
    return PImageBuffer(new AImageBuffer(b, 1));
}

// A shown picture window with the view at its size and a selection whose right edge the arrows move.
TFormPainter* OpenWindow()
{
    static const PImageBuffer picture = Picture();
    TFormPainter* w = bench::OpenPictureWindow(host, picture);
    w->show();
    w->resize(ViewWidth, ViewHeight + w->StatusBar->height());
    QCoreApplication::processEvents();
    w->SetSelectStatus(SelRight);
    w->FramePainter->SetRegion(RECT{100, 100, 1700, 900});
    QCoreApplication::processEvents();
    return w;
}

void Check(benchmark::State& state, TFormPainter* w)
{
    if (w->FramePainter->Width() != ViewWidth || w->FramePainter->Height() != ViewHeight)
        state.SkipWithError("the view does not have its size");
}

void SelectionStep(benchmark::State& state)
{
    TFormPainter* w = OpenWindow();
    Check(state, w);
    bool right = true;
    for (auto _ : state) {
        (right ? w->ActionSelSmallRight : w->ActionSelSmallLeft)->Execute();
        QCoreApplication::processEvents();
        right = !right;
    }
    if (w->FramePainter->Region.right != 1700 && w->FramePainter->Region.right != 1701)
        state.SkipWithError("the steps did not move the right edge");
    delete w;
}

void FullRepaint(benchmark::State& state)
{
    TFormPainter* w = OpenWindow();
    Check(state, w);
    for (auto _ : state) {
        w->FramePainter->repaint();
        QCoreApplication::processEvents();
    }
    delete w;
}

} // namespace

BENCHMARK(SelectionStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    w32::PrepareProcess();
    const bench::APrivateStore store("selection");
    QApplication application(argc, argv);
    SetMemoryMode(0);
    bench::ABenchHost mainWindow;
    host = &mainWindow;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
