// Allocation and first touch of a photograph-sized bitmap (the cost every command pays for its result),
// and decoding a picture file. Arguments: picture paths (else the shared photographs).
#include "bench/support/photo.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void NewBitmapTouched(benchmark::State& state)
{
    for (auto _ : state) {
        Graphics::TBitmap b(2560, 1600);
        for (int y = 0; y < b.Height(); ++y)
            static_cast<std::uint8_t*>(b.ScanLine(y))[0] = 1;
        benchmark::DoNotOptimize(b.Bits());
    }
    state.SetItemsProcessed(state.iterations() * 2560 * 1600);
}

void LoadPicture(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::LoadPicture(path));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("NewBitmapTouched", NewBitmapTouched)->Unit(benchmark::kMillisecond);
    for (const auto& path : bench::PicturePaths(argc, argv))
        benchmark::RegisterBenchmark(bench::BenchmarkName("LoadPicture", path).c_str(), LoadPicture, path)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
