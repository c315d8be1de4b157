// Rotation, quick and high-quality resizing over the shared photographs. Each iteration makes its result
// bitmap afresh, as a command does.
#include "bench/support/photo.h"
#include "filters/Rotategraphics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const Graphics::TBitmap& Photo()
{
    static std::unique_ptr<Graphics::TBitmap> photo = bench::DefaultPhoto();
    return *photo;
}

void PerPixel(benchmark::State& state, long long pixels)
{
    // pixels / 1e9 as a rate, inverted: nanoseconds per pixel
    state.counters["ns/px"] = benchmark::Counter(static_cast<double>(pixels) * 1e-9 * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Rotate(benchmark::State& state)
{
    const auto& src = Photo();
    const char mode = static_cast<char>(state.range(0));
    for (auto _ : state) {
        Graphics::TBitmap dst;
        RotateBitmap(src, dst, mode);
        benchmark::DoNotOptimize(dst.Bits());
    }
    PerPixel(state, static_cast<long long>(src.Width()) * src.Height());
}
BENCHMARK(BM_Rotate)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
