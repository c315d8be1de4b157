// Rotation, quick and high-quality resizing over the shared photographs (the range argument picks the
// photograph where more than one applies). Each iteration makes its result bitmap afresh, as a command does.
#include "bench/support/photo.h"
#include "filters/Resizegraphics.h"
#include "filters/Rotategraphics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const std::vector<std::unique_ptr<Graphics::TBitmap>>& Photos()
{
    static std::vector<std::unique_ptr<Graphics::TBitmap>> photos = [] {
        std::vector<std::unique_ptr<Graphics::TBitmap>> v;
        for (const auto& path : bench::Photos())
            v.push_back(bench::LoadPhoto(path));
        if (v.empty())
            v.push_back(bench::DefaultPhoto());
        return v;
    }();
    return photos;
}

const Graphics::TBitmap& Photo(std::int64_t index)
{
    const auto& photos = Photos();
    return *photos[static_cast<std::size_t>(index) % photos.size()];
}

// Nanoseconds per pixel (of the result for resizing).
void PerPixel(benchmark::State& state, long long pixels)
{
    state.counters["ns/px"] = benchmark::Counter(static_cast<double>(pixels) * 1e-9 * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PhotoArgs(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < Photos().size(); ++i)
        b->Arg(static_cast<std::int64_t>(i));
}

void BM_Rotate(benchmark::State& state)
{
    const auto& src = Photo(0);
    const char mode = static_cast<char>(state.range(0));
    for (auto _ : state) {
        Graphics::TBitmap dst;
        RotateBitmap(src, dst, mode);
        benchmark::DoNotOptimize(dst.Bits());
    }
    PerPixel(state, static_cast<long long>(src.Width()) * src.Height());
}
BENCHMARK(BM_Rotate)->DenseRange(1, 4)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

template <int Percent>
void BM_ResizeFast(benchmark::State& state)
{
    const auto& src = Photo(state.range(0));
    const int w = src.Width() * Percent / 100, h = src.Height() * Percent / 100;
    for (auto _ : state) {
        Graphics::TBitmap dst;
        ResizeBitmapFast(src, dst, w, h);
        benchmark::DoNotOptimize(dst.Bits());
    }
    PerPixel(state, static_cast<long long>(w) * h);
}
BENCHMARK_TEMPLATE(BM_ResizeFast, 150)->Apply(PhotoArgs)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ResizeFast, 50)->Apply(PhotoArgs)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

template <int Percent>
void BM_Resize(benchmark::State& state)
{
    auto& src = const_cast<Graphics::TBitmap&>(Photo(state.range(0)));
    const int w = src.Width() * Percent / 100, h = src.Height() * Percent / 100;
    for (auto _ : state) {
        Graphics::TBitmap dst;
        ResizeBitmap(src, dst, w, h);
        benchmark::DoNotOptimize(dst.Bits());
    }
    PerPixel(state, static_cast<long long>(w) * h);
}
BENCHMARK_TEMPLATE(BM_Resize, 150)->Apply(PhotoArgs)->MinWarmUpTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Resize, 50)->Apply(PhotoArgs)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
