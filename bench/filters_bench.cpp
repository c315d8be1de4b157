// The 3 x 3 and 5 x 5 filters over the photographs, the allocation of the result included. Each figure is
// also given as time per pixel (s_per_px; "n" = nanoseconds).
#include "bench/support/photo.h"
#include "filters/Noisereduction.h"
#include "filters/Sharpsoft.h"
#include "filters/Sobelsmoothing.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Entry = std::function<void(PMemBitmap, PMemBitmap)>;

const std::vector<std::string>& PhotoPaths()
{
    static const std::vector<std::string> paths = [] {
        auto p = bench::Photos();
        if (p.empty())
            p.push_back(std::string()); // the synthetic picture
        return p;
    }();
    return paths;
}

void RunFilter(benchmark::State& state, const Entry& entry)
{
    const std::string& path = PhotoPaths()[static_cast<std::size_t>(state.range(0))];
    PMemBitmap source(bench::LoadPhoto(path).release());
    const double pixels = double(source->Width()) * source->Height();
    for (auto _ : state) {
        PMemBitmap destination = CreateMemBitmap();
        entry(source, destination);
        benchmark::DoNotOptimize(destination->Bits());
    }
    state.SetLabel(path.empty() ? "synthetic" : path.substr(path.find_last_of('/') + 1));
    state.counters["s_per_px"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PhotoArgs(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < PhotoPaths().size(); ++i)
        b->Arg(static_cast<int>(i));
    b->Unit(benchmark::kMillisecond);
}

void BM_Sharp75(benchmark::State& s) { RunFilter(s, [](PMemBitmap a, PMemBitmap b) { ProcessSharp(a, b, 75); }); }
void BM_Soft60(benchmark::State& s) { RunFilter(s, [](PMemBitmap a, PMemBitmap b) { ProcessSoft(a, b, 60); }); }
void BM_SharpEdge(benchmark::State& s) { RunFilter(s, ProcessSharpEdge); }
void BM_SoftEdge(benchmark::State& s) { RunFilter(s, ProcessSoftEdge); }
void BM_SobelSmooth(benchmark::State& s) { RunFilter(s, SobelSmooth); }
void BM_ReduceNoise(benchmark::State& s) { RunFilter(s, ReduceNoise); }

} // namespace

BENCHMARK(BM_Sharp75)->Apply(PhotoArgs);
BENCHMARK(BM_Soft60)->Apply(PhotoArgs);
BENCHMARK(BM_SharpEdge)->Apply(PhotoArgs);
BENCHMARK(BM_SoftEdge)->Apply(PhotoArgs);
BENCHMARK(BM_SobelSmooth)->Apply(PhotoArgs);
BENCHMARK(BM_ReduceNoise)->Apply(PhotoArgs);

BENCHMARK_MAIN();
