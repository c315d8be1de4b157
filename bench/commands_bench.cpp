// The picture window's command path against the bare operation: the whole command (the picture taken
// from the state, the operation, the new state, the view updated, the history pushed, the status bar)
// in memory mode, for a quarter turn, sharpening and nega-posi. Picture paths come from the command line
// (default: the shared photographs); a picture is loaded when the first benchmark on it runs, and kept for
// the others.
#include "bench/support/painter_host.h"
#include "bench/support/photo.h"
#include "bench/support/run.h"
#include "bench/support/store.h"
#include "filters/Rotategraphics.h"
#include "filters/Sharpsoft.h"
#include "picture/Negaposi.h"
#include "platform/win32/startup.h"
#include "ui/picture/PainterForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

namespace {

using bench::ABenchHost;

ABenchHost* host = nullptr;

struct ANamed {
    const char* name;
    bench::PictureEntry operation;
    std::function<bool(TFormPainter*)> command;
};

const ANamed kEntries[] = {
    {"Rotate90", [](PMemBitmap s, PMemBitmap d) { RotateGraphics(s, d, Rotation::TurnLeft); },
     [](TFormPainter* w) { return w->RotateReverse(1); }},
    {"Sharp75", [](PMemBitmap s, PMemBitmap d) { ProcessSharp(s, d, 75); },
     [](TFormPainter* w) { return w->Sharp(75); }},
    {"NegaPosi", ConvertNegaPosi, [](TFormPainter* w) { return w->NegaPosi(); }},
};

void Operation(benchmark::State& state, const std::string& path, const ANamed& entry)
{
    bench::RunPictureEntry(state, bench::Picture(path), entry.operation);
}

// The operation with its last results kept alive, as a window's history keeps its states (depth 5): each
// result then goes to memory that is no longer in the cache, as in a command, where the loop above
// reuses the pages it has just freed.
void OperationHeld(benchmark::State& state, const std::string& path, const ANamed& entry)
{
    const PMemBitmap& photo = bench::Picture(path);
    std::deque<PMemBitmap> held;
    for (auto _ : state) {
        PMemBitmap destination = CreateMemBitmap();
        entry.operation(photo, destination);
        benchmark::DoNotOptimize(destination->Bits());
        held.push_back(destination);
        if (held.size() > 6)
            held.pop_front();
    }
    bench::SetPerPixel(state, double(photo->Width()) * photo->Height());
}

void Command(benchmark::State& state, const std::string& path, const ANamed& entry)
{
    // In memory mode the state holds the shared picture itself: the commands and the view only read it.
    const PImageBuffer photo(new AImageBuffer(bench::Picture(path), 1));
    TFormPainter* window = bench::OpenPictureWindow(host, photo);
    QCoreApplication::processEvents();
    const double pixels = double(photo->width) * photo->height;
    for (auto _ : state) {
        // Every command starts from the photograph, as the operation's benchmark does (a quarter turn of
        // the turned picture would cost more). The history fills up to its depth as it would.
        state.PauseTiming();
        if (!(window->Picture == photo)) {
            window->FramePainter->SetPicture(photo->GetBitmap(), true, false);
            window->PushHistory(photo);
        }
        state.ResumeTiming();
        if (!entry.command(window)) {
            state.SkipWithError("the command failed");
            break;
        }
        // The new picture is painted as the window would be after the command.
        QCoreApplication::processEvents();
    }
    bench::SetPerPixel(state, pixels);
    delete window;
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    w32::PrepareProcess();
    const bench::APrivateStore store("commands");
    QApplication application(argc, argv);
    SetMemoryMode(0);
    ABenchHost mainWindow;
    host = &mainWindow;

    benchmark::Initialize(&argc, argv);
    for (const std::string& path : bench::PicturePaths(argc, argv)) {
        for (const ANamed& e : kEntries) {
            benchmark::RegisterBenchmark(bench::BenchmarkName(std::string("Operation/") + e.name, path).c_str(),
                                         [path, &e](benchmark::State& s) { Operation(s, path, e); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(bench::BenchmarkName(std::string("OperationHeld/") + e.name, path).c_str(),
                                         [path, &e](benchmark::State& s) { OperationHeld(s, path, e); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(bench::BenchmarkName(std::string("Command/") + e.name, path).c_str(),
                                         [path, &e](benchmark::State& s) { Command(s, path, e); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
