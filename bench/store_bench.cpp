// Picture states in each memory mode: construction (with the destruction that removes the swap file) and
// GetBitmap. Arguments: picture paths (else the shared photographs). Swap files go to $TMPDIR, else /tmp.
#include "bench/support/run.h"
#include "picture/Imagebuffer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The mode is set as the program sets it, with the reuse of pixel memory that goes with it.
void Construct(benchmark::State& state, const std::string& path, int memoryMode)
{
    SetMemoryMode(memoryMode);
    const PMemBitmap& photo = bench::Picture(path);
    for (auto _ : state) {
        PImageBuffer buffer(new AImageBuffer(photo, 1));
        benchmark::DoNotOptimize(buffer.Get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photo->ByteSize()));
    SetMemoryMode(0);
}

void GetBitmap(benchmark::State& state, const std::string& path, int memoryMode)
{
    SetMemoryMode(memoryMode);
    const PMemBitmap& photo = bench::Picture(path);
    PImageBuffer buffer(new AImageBuffer(photo, 1));
    for (auto _ : state) {
        PMemBitmap bitmap = buffer->GetBitmap();
        benchmark::DoNotOptimize(bitmap.Get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photo->ByteSize()));
    SetMemoryMode(0);
}

} // namespace

// Memory modes: 0 in memory, 1 raw swap file, 2 compressed swap file.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const auto& path : bench::PicturePaths(argc, argv)) {
        for (int mode = 0; mode <= 2; ++mode) {
            const std::string m = "/mode:" + std::to_string(mode);
            benchmark::RegisterBenchmark(bench::BenchmarkName("Construct" + m, path).c_str(), Construct, path, mode)
                ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
            benchmark::RegisterBenchmark(bench::BenchmarkName("GetBitmap" + m, path).c_str(), GetBitmap, path, mode)
                ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
