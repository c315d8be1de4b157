// Rotation, quick and high-quality resizing. Arguments: picture paths (else the shared photographs).
// Each iteration makes its result bitmap afresh, as a command does. "px" is the time per pixel (of the
// result for resizing).
#include "bench/support/run.h"
#include "filters/Resizegraphics.h"
#include "filters/Rotategraphics.h"
#include "platform/win32/startup.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Rotate(benchmark::State& state, const std::string& path, char mode)
{
    const Graphics::TBitmap& src = *bench::Picture(path);
    for (auto _ : state) {
        Graphics::TBitmap dst;
        RotateBitmap(src, dst, mode);
        // Handing the result's pixel pointer to DoNotOptimize keeps the timed rotation from being
        // dropped as unused work.
        benchmark::DoNotOptimize(dst.Bits());
    }
    // The per-pixel count uses the source's area, fixed before the loop and the same for every
    // mode.
    bench::SetPerPixel(state, double(src.Width()) * src.Height());
}

template <bool Fast>
void Resize(benchmark::State& state, const std::string& path, int percent)
{
    Graphics::TBitmap& src = *bench::Picture(path);
    // Truncating division sets the target size, e.g. 1001 pixels wide gives 1501 at 150 percent
    // and 500 at 50 percent; a picture under 2 pixels gives 0 at 50 percent.
    const int w = src.Width() * percent / 100, h = src.Height() * percent / 100;
    for (auto _ : state) {
        Graphics::TBitmap dst;
        if constexpr (Fast)
            ResizeBitmapFast(src, dst, w, h);
        else
            ResizeBitmap(src, dst, w, h);
        benchmark::DoNotOptimize(dst.Bits());
    }
    // Resizing divides by the result's area, so a 150 percent run spreads its time over 2.25 times
    // the source's pixels.
    bench::SetPerPixel(state, double(w) * h);
}

} // namespace

int main(int argc, char** argv)
{
    w32::PrepareProcess(); // the program's allocator settings
    benchmark::Initialize(&argc, argv);
    for (const auto& path : bench::PicturePaths(argc, argv)) {
        // Each of modes 1 to 4 is registered separately for every picture.
        for (char mode = 1; mode <= 4; ++mode)
            benchmark::RegisterBenchmark(bench::BenchmarkName("Rotate/" + std::to_string(mode), path).c_str(), Rotate, path, mode)
                ->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
        for (int percent : {150, 50}) {
            benchmark::RegisterBenchmark(bench::BenchmarkName("ResizeFast/" + std::to_string(percent), path).c_str(),
                                         Resize<true>, path, percent)
                ->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(bench::BenchmarkName("Resize/" + std::to_string(percent), path).c_str(),
                                         Resize<false>, path, percent)
                ->MinWarmUpTime(percent > 100 ? 2 : 0.5)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
