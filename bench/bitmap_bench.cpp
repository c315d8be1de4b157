// Allocation and first touch of a photograph-sized bitmap: the cost every command pays for its result.
#include "bench/support/photo.h"

#include <benchmark/benchmark.h>

static void BM_NewBitmapTouched(benchmark::State& state)
{
    for (auto _ : state) {
        Graphics::TBitmap b(2560, 1600);
        for (int y = 0; y < b.Height(); ++y)
            static_cast<std::uint8_t*>(b.ScanLine(y))[0] = 1;
        benchmark::DoNotOptimize(b.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 2560 * 1600);
}
BENCHMARK(BM_NewBitmapTouched)->Unit(benchmark::kMillisecond);

static void BM_LoadPhoto(benchmark::State& state)
{
    auto photos = bench::Photos();
    std::string path = photos.empty() ? std::string() : photos.front();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::LoadPhoto(path));
}
BENCHMARK(BM_LoadPhoto)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
