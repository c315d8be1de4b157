// The matching batches against their single commands, on 20 open pictures (the photographs of the
// command line, default the shared ones, taken in turn): colour matching to a standard picture by channel
// and by axes (the standard's statistics once, then each picture's command and repaint), and size matching
// to 1920 x 1080 by each of the six rules. "Batch" runs the batch as the main window does after its form;
// "Singles" runs the same picture commands one by one, each with its repaint. Every iteration starts from
// the photographs again. The undo depth is 0, so that a picture's old states do not pile up in memory.
#include "bench/support/painter_host.h"
#include "bench/support/photo.h"
#include "bench/support/store.h"
#include "picture/Colorstatistics.h"
#include "platform/win32/startup.h"
#include "ui/main/SizeMatching.h"
#include "ui/services/Preference.h"
#include "ui/picture/PainterForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 20;
constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;

using bench::ABenchHost;

std::vector<std::string> paths;
ABenchHost* host = nullptr;

// The open pictures: made when the first benchmark runs.
struct AOpenPictures {
    TFormPainter* standard = nullptr;
    std::vector<TFormPainter*> windows;
    std::vector<PImageBuffer> photographs;

    AOpenPictures()
    {
        std::vector<PMemBitmap> loaded;
        for (const std::string& path : paths)
            loaded.emplace_back(bench::LoadPicture(path).release());
        standard = bench::OpenPictureWindow(host, PImageBuffer(new AImageBuffer(loaded[0], 1)));
        for (int i = 0; i < kPictures; ++i) {
            // A copy of its own for each window, as twenty opened files would have.
            const PMemBitmap& from = loaded[static_cast<size_t>(i) % loaded.size()];
            PMemBitmap copy = CreateMemBitmap();
            copy->Assign(*from);
            photographs.emplace_back(new AImageBuffer(copy, 1));
            windows.push_back(bench::OpenPictureWindow(host, photographs.back()));
        }
        QCoreApplication::processEvents();
    }

    // Every window shows its photograph again, with an empty history.
    void Reset() { bench::ShowPhotographsAgain(windows, photographs); }

    APainterTargets Targets() const
    {
        APainterTargets targets;
        for (TFormPainter* w : windows)
            targets.emplace_back(w);
        return targets;
    }
};

AOpenPictures& Pictures()
{
    static AOpenPictures pictures;
    return pictures;
}

void Finish(benchmark::State& state)
{
    state.counters["pictures"] = kPictures;
}

void ColorBatch(benchmark::State& state, bool byAxes)
{
    AOpenPictures& p = Pictures();
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        state.ResumeTiming();
        ColorStatistics statistics;
        if (!p.standard->GetColorStatistics(statistics)) {
            state.SkipWithError("no statistics");
            break;
        }
        p.standard->repaint();
        RunPictureBatch(host->Handle(), p.Targets(), byAxes ? 27 : 26, [&](TFormPainter& w) {
            return byAxes ? w.MatchColorType2(statistics) : w.MatchColorType1(statistics);
        });
    }
    Finish(state);
}

void ColorSingles(benchmark::State& state, bool byAxes)
{
    AOpenPictures& p = Pictures();
    ColorStatistics statistics;
    p.standard->GetColorStatistics(statistics);
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        state.ResumeTiming();
        for (TFormPainter* w : p.windows) {
            if (!(byAxes ? w->MatchColorType2(statistics) : w->MatchColorType1(statistics))) {
                state.SkipWithError("a command failed");
                break;
            }
            w->repaint();
        }
    }
    Finish(state);
}

void SizeBatch(benchmark::State& state, TSizeMatchMethod method)
{
    AOpenPictures& p = Pictures();
    const AReferenceSize reference = [](std::int32_t& w, std::int32_t& h) {
        w = kWidth;
        h = kHeight;
        return true;
    };
    const AResizeCommand resize = [](TFormPainter& w, std::int32_t width, std::int32_t height) {
        return w.Resize(width, height);
    };
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        state.ResumeTiming();
        MatchSizes(host->Handle(), p.Targets(), method, reference, resize);
    }
    Finish(state);
}

void SizeSingles(benchmark::State& state, TSizeMatchMethod method)
{
    AOpenPictures& p = Pictures();
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
        for (TFormPainter* w : p.windows) {
            std::int32_t width, height;
            MatchedSize(method, kWidth, kHeight, w->Picture->width, w->Picture->height, width, height);
            sizes.emplace_back(width, height);
        }
        state.ResumeTiming();
        for (size_t i = 0; i < p.windows.size(); ++i) {
            if (!p.windows[i]->Resize(sizes[i].first, sizes[i].second)) {
                state.SkipWithError("a command failed");
                break;
            }
            p.windows[i]->repaint();
        }
    }
    Finish(state);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    w32::PrepareProcess();
    const bench::APrivateStore store("matching");
    QApplication application(argc, argv);
    SetMemoryMode(0);
    APreference::Instance()->UndoBuffer = 0;
    ABenchHost mainWindow;
    host = &mainWindow;

    benchmark::Initialize(&argc, argv);
    paths = bench::PicturePaths(argc, argv);

    for (bool byAxes : {false, true}) {
        const std::string name = byAxes ? "ColorMatch2/" : "ColorMatch1/";
        benchmark::RegisterBenchmark((name + "Batch").c_str(), [byAxes](benchmark::State& s) { ColorBatch(s, byAxes); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "Singles").c_str(),
                                     [byAxes](benchmark::State& s) { ColorSingles(s, byAxes); })
            ->Unit(benchmark::kMillisecond);
    }
    for (TSizeMatchMethod method = 0; method < SizeMatchMethodCount; ++method) {
        const std::string name = "SizeMatch/Rule" + std::to_string(method) + "/";
        benchmark::RegisterBenchmark((name + "Batch").c_str(), [method](benchmark::State& s) { SizeBatch(s, method); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "Singles").c_str(),
                                     [method](benchmark::State& s) { SizeSingles(s, method); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
